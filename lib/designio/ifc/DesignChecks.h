// Design input and output: connectivity checks computed from a loaded design (nets with several
// drivers, undriven nets, open inputs, outputs that drive nothing), recorded as the pins'
// design-rule records so that a grid groups and sorts them by icon, type and order.
#pragma once

#include "diredoz/designio/designio_export.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace Vxmodel {
class VxModel;
class VxPinBase;
}  // namespace Vxmodel

namespace Designio {

/// The rules, most severe first; the value is the rule's index in CheckRules().
enum class CheckRule { SeveralDrivers = 0, UndrivenNet = 1, OpenInput = 2, DrivesNothing = 3 };

/// What a rule writes into a pin's design-rule record, and what it counts.
struct CheckRuleInfo {
    CheckRule rule;
    const char* type;   // the record's type text, what the grid's design-rule column shows
    int severity;       // 1 info, 3 warning, 4 error
    const char* order;  // the record's order text: the rule's rank, 1 for the most severe
    bool countsNets;    // the rule counts nets (else pins)
};

/// The four rules in rank order.
DESIGNIO_EXPORT const std::array<CheckRuleInfo, 4>& CheckRules();

/// How much one rule found: nets or pins (a bus with slices counts once), and their bits.
struct CheckCount {
    std::size_t items = 0;  // nets for the net rules, pins for the pin rules
    std::size_t bits = 0;   // the bits of those nets or of the pins' findings
};

/// One finding on one design pin (a pin or a slice).
struct CheckFinding {
    std::shared_ptr<Vxmodel::VxPinBase> pin;  // where the record goes
    CheckRule rule;
    std::size_t bits = 0;  // bits of the pin that the finding is about
    std::string message;   // the finding in words, naming the net
};

/// What the checks found in one design.
struct DESIGNIO_EXPORT CheckResult {
    std::array<CheckCount, 4> counts;    // by rule, in rank order
    std::vector<CheckFinding> findings;  // in design order
    std::size_t netsChecked = 0;         // nets with at least one pin
    std::size_t pinsChecked = 0;         // own pins of the instances, ports included

    const CheckCount& Count(CheckRule rule) const { return counts[static_cast<std::size_t>(rule)]; }
    /// One line such as "1 net with several drivers (8 bits), 0 undriven nets, ...".
    std::string Summary() const;
};

/// Runs the checks on the design as it is; changes nothing.
///
/// A pin drives when it is an output of an instance or an input port (seen from inside the
/// design); it is a load when it is an input of an instance or an output port; an inout pin,
/// or one of unknown direction, may do both. A pin, slice or bit that is tied to a constant or
/// marked open on purpose is settled and takes part in no rule.
/// - Several drivers: a net that two or more driving pins drive (two slices of one bus count
///   as one pin). Each driving pin gets the finding.
/// - Undriven net: a net with a load but no pin that drives or may drive. Each load gets it.
/// - Open input: a load (or inout, or unknown) pin with bits on no net: a scalar that is not
///   connected, a bus whose bits are covered by no connection of the bus or of a slice. A
///   member of a bus interface that is not exposed goes where its interface goes and is left
///   out of this rule and the next.
/// - Drives nothing: a driving pin (not the power or ground instance's) with bits that reach
///   no load: bits on no net, or on a net without a pin that is or may be a load.
DESIGNIO_EXPORT CheckResult CheckDesign(const Vxmodel::VxModel& model);

/// Records the findings as design-rule records in one update batch. Records of the checks' own
/// types from an earlier run (a design saved after a check carries them) are cleared first;
/// a record of another type stays unless a finding is more severe. A pin with several findings
/// gets the most severe one.
DESIGNIO_EXPORT void RecordFindings(Vxmodel::VxModel& model, const CheckResult& result);

}  // namespace Designio
