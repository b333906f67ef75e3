// The grid of a layout as a view shows it: the library's own projection
// (diredoz/layout/GxGridProjection.h), under the names the Qt model has always used.
#pragma once

#include "diredoz/layout/GxGridProjection.h"

namespace DiredozQt {

using GxGridColumn = Diredoz::GxGridColumn;
using GxGridCell = Diredoz::GxGridCell;
using GxGridRow = Diredoz::GxGridRow;
using GxGridProjection = Diredoz::GxGridProjection;

}  // namespace DiredozQt
