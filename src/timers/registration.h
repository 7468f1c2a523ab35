#pragma once

#include "platform/core/registry.h"

namespace Quillmarrow::DevTools::Tallyloom {

// Every toolkit component with its configured fields and callable operations,
// and the records and enumerations they use, so that scenes can place and
// wire them by name.
void RegisterTallyloomTypes(suntan::TypeRegistry& registry);

}  // namespace Quillmarrow::DevTools::Tallyloom
