#pragma once
// The monitor configuration of a test in the delimited-text export, laid out by the monitor generation.

#include "clinic/export/ExportCells.h"

namespace quelvin {

class TQuelvinProFile;
struct TAMUConfig;

// The layout of the test's monitor kind (none for a test without a configuration), then the empty cell that
// ends the block.
void WriteConfigBlock(ExportCells& cells, TQuelvinProFile& study, const FormatSettings& format = {});

void WriteOlderModelConfig(ExportCells& cells, const TAMUConfig& config, const FormatSettings& format);
void WriteMerlo1Config(ExportCells& cells, const TAMUConfig& config, const FormatSettings& format);
// Every period counted, up to the eight a record can hold.
void WriteMerlo2Config(ExportCells& cells, const TAMUConfig& config, const FormatSettings& format);

}  // namespace quelvin
