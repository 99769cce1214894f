#pragma once
// The transfer logic's boxes as the program shows them (platform/MessageBoxes.h, whose seam tests answer),
// and the program's services with those boxes filled in.

#include "monitor/TransferServices.h"

namespace quelvin {

TransferBoxes ProgramTransferBoxes();
// ProgramTransferServices() with ProgramTransferBoxes().
TransferServices DialogTransferServices();

}  // namespace quelvin
