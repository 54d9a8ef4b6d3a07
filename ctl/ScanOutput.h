#pragma once

#include <Corvane/UpdateManager/LocalProductInfo.h>

#include <ostream>
#include <string>
#include <vector>

namespace Corvane::Ctl {

// The path of the uninstaller the scan selected; empty when none was found.
std::string SelectedUninstaller(const UpdateManager::LocalProductInfo& inProduct);

// One line a product: "SKU (TYPE): VERSION", then ", uninstaller PATH" when one was found.
void PrintScanText(std::ostream& ioOut, const std::vector<UpdateManager::LocalProductInfo>& inProducts);

// One JSON document: definition_version, and products with sku, type, name,
// version, uninstaller_found and uninstaller (or "").
void PrintScanJson(std::ostream& ioOut, const std::string& inDefinitionVersion,
                   const std::vector<UpdateManager::LocalProductInfo>& inProducts);

} // namespace Corvane::Ctl
