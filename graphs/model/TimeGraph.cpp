#include "graphs/model/TimeGraph.h"

namespace quelvin {

TTimeGraph::TTimeGraph() = default;

}  // namespace quelvin
