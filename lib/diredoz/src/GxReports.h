// The reports of the grid whose identity (source, line) other programs and the tests rely on:
// each is a named constant here, fixed whatever the code around its call does. Every other
// report of the library takes its identity from the place of the call (QEL_REPORT()).
#pragma once

#include "QelAssert.h"

namespace Diredoz {

/// The identity of one report.
struct GxReport {
    const char* source;  // from "lib/" on, without extension
    int line;            // fixed, not the line of the call
};

/// Makes the report.
inline void Report(const GxReport& report) {
    QelDoAssertion(report.source, report.line);
}

namespace GxReports {

// Pin maps.
/// A design pin that the pin map does not hold was to be removed.
constexpr GxReport kPinMapMissing{"lib/diredoz/ifc/model/GxPin", 38};

// Grid pins.
/// A strict accessor needs the design pin, which is gone.
constexpr GxReport kPinLost{"lib/diredoz/src/model/GxPin", 81};
/// The design pin is alive but its instance is gone.
constexpr GxReport kPinInstanceLost{"lib/diredoz/src/model/GxPin", 301};
/// A design-rule record has a severity outside 0 to 4.
constexpr GxReport kPinUnknownSeverity{"lib/diredoz/src/model/GxPin", 657};

// The grid model.
/// Initialize found no engine core with a publisher to follow.
constexpr GxReport kModelNoEnginePublisher{"lib/diredoz/src/model/DiRedoz", 170};
/// A design pin to show on the grid is gone.
constexpr GxReport kModelGridPinOfLostPin{"lib/diredoz/src/model/DiRedoz", 262};
/// An exception inside Syncronize was caught; the batch still closed.
constexpr GxReport kModelSyncFailed{"lib/diredoz/src/model/DiRedoz", 389};
/// A grid pin was to be made for a design pin that is gone.
constexpr GxReport kModelCreateLostPin{"lib/diredoz/src/model/DiRedoz", 401};
/// A net lists a design pin that is gone.
constexpr GxReport kModelNetPinLost{"lib/diredoz/src/model/DiRedoz", 565};
/// A net lists a design pin that has no grid pin.
constexpr GxReport kModelNetPinWithoutGridPin{"lib/diredoz/src/model/DiRedoz", 567};
/// An exception inside ProcessAllEvents was caught; the batch still closed.
constexpr GxReport kModelBatchFailed{"lib/diredoz/src/model/DiRedoz", 662};
/// A pin-rename event came without its pin.
constexpr GxReport kModelRenamePinWithoutPin{"lib/diredoz/src/model/DiRedoz", 789};
/// An inverted-property event came without its pin.
constexpr GxReport kModelInvertWithoutPin{"lib/diredoz/src/model/DiRedoz", 796};
/// A new port has no pin on the top instance.
constexpr GxReport kModelAddedPortWithoutTopPin{"lib/diredoz/src/model/DiRedoz", 805};
/// A renamed port has no pin on the top instance.
constexpr GxReport kModelRenamedPortWithoutTopPin{"lib/diredoz/src/model/DiRedoz", 817};
/// A changed top-level port has no pin on the top instance.
constexpr GxReport kModelChangedPortWithoutTopPin{"lib/diredoz/src/model/DiRedoz", 827};

// Fields.
/// A field kind was asked for the value of an empty grid pin.
constexpr GxReport kFieldEmptyPin{"lib/diredoz/src/layout/GxField", 71};

// Filters and buckets.
/// SetPinOrder on a filter whose field has no order in its layout.
constexpr GxReport kFilterWithoutOrder{"lib/diredoz/src/filter/GxFilter", 85};
/// A sort order was asked for a value that has no bucket.
constexpr GxReport kFilterOrderOfMissingValue{"lib/diredoz/src/filter/GxFilter", 111};
/// A sort order was asked for a bucket not numbered since it was made.
constexpr GxReport kFilterOrderOfUnnumbered{"lib/diredoz/src/filter/GxFilter", 113};
/// A pin to hide has no bucket for its value.
constexpr GxReport kFilterHideWithoutBucket{"lib/diredoz/src/filter/GxFilter", 461};
/// A pin to show has no bucket for its value.
constexpr GxReport kFilterShowWithoutBucket{"lib/diredoz/src/filter/GxFilter", 474};
/// A bucket's pins were asked for a value that has no bucket.
constexpr GxReport kFilterPinsOfMissingValue{"lib/diredoz/src/filter/GxFilter", 490};
/// A pin was to leave a value that has no bucket.
constexpr GxReport kBagRemoveFromMissingValue{"lib/diredoz/src/filter/GxFilterValueBag", 183};

// Layouts and their texts.
/// A layout was written with class version 0.
constexpr GxReport kArchiveWriteVersionZero{"lib/diredoz/ifc/layout/GxLayout", 50};
/// A layout text of class version 0 was read.
constexpr GxReport kArchiveReadVersionZero{"lib/diredoz/ifc/layout/GxLayout", 61};
/// A first-version net row holds no Net field to move first.
constexpr GxReport kArchiveOldNetRowWithoutNet{"lib/diredoz/ifc/layout/GxLayout", 71};
/// The layout's grid model is gone.
constexpr GxReport kLayoutModelGone{"lib/diredoz/src/layout/GxLayout", 881};
/// The reload check read back a text that differs from the one written.
constexpr GxReport kLayoutReloadDiffers{"lib/diredoz/src/layout/GxLayout", 1110};

/// Every named report, for the check that no two share an identity.
constexpr const GxReport* kAll[] = {
    &kPinMapMissing,
    &kPinLost,
    &kPinInstanceLost,
    &kPinUnknownSeverity,
    &kModelNoEnginePublisher,
    &kModelGridPinOfLostPin,
    &kModelSyncFailed,
    &kModelCreateLostPin,
    &kModelNetPinLost,
    &kModelNetPinWithoutGridPin,
    &kModelBatchFailed,
    &kModelRenamePinWithoutPin,
    &kModelInvertWithoutPin,
    &kModelAddedPortWithoutTopPin,
    &kModelRenamedPortWithoutTopPin,
    &kModelChangedPortWithoutTopPin,
    &kFieldEmptyPin,
    &kFilterWithoutOrder,
    &kFilterOrderOfMissingValue,
    &kFilterOrderOfUnnumbered,
    &kFilterHideWithoutBucket,
    &kFilterShowWithoutBucket,
    &kFilterPinsOfMissingValue,
    &kBagRemoveFromMissingValue,
    &kArchiveWriteVersionZero,
    &kArchiveReadVersionZero,
    &kArchiveOldNetRowWithoutNet,
    &kLayoutModelGone,
    &kLayoutReloadDiffers,
};

}  // namespace GxReports

}  // namespace Diredoz
