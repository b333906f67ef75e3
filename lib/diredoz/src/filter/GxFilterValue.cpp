// One bucket of a filter: its pin sets and its debug text.
#include "filter/GxFilterValue.h"
#include "filter/GxBucketRanks.h"

#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "SysPrint.h"

#include <ostream>

namespace Diredoz {

GxFilterValue::GxFilterValue() : GxFilterValue(std::string()) {}

GxFilterValue::GxFilterValue(const std::string& name)
    : name_(name), refPins_(std::make_shared<GxPinSet>()) {}

// Starts from the default state so the assignment finds refPins_ made; the copy sits in no bag and
// keeps the number the other bucket reads now.
GxFilterValue::GxFilterValue(const GxFilterValue& other) : GxFilterValue() {
    *this = other;
}

GxFilterValue& GxFilterValue::operator=(const GxFilterValue& other) {
    if (this != &other) {
        refPins_ = std::make_shared<GxPinSet>(other.refPins_->begin(), other.refPins_->end());
        allShown_ = other.allShown_;
        // With every pin shown no second set is made; Split makes one on the first hidden pin.
        showPins_ = allShown_ ? nullptr
                              : std::make_shared<GxPinSet>(other.showPins_->begin(),
                                                           other.showPins_->end());
        name_ = other.name_;
        SetOrder(other.GetOrder());
    }
    return *this;
}

GxFilterValue::~GxFilterValue() {
    // Clears the place's back pointer so the bag's ranks, which skip places without a bucket,
    // never reach this one once it is gone.
    if (place_ != nullptr) {
        place_->bucket = nullptr;
    }
}

int GxFilterValue::GetOrder() const {
    const GxBucketPlace* place = place_;
    // The cached number holds while the ranks keep the epoch it was stamped with; after a new
    // epoch Rank works it out, e.g. 64 counted places in earlier blocks plus 3 counted before it
    // in its block give 67.
    if (place == nullptr || place->ranks == nullptr || epoch_ == place->ranks->Epoch()) {
        return order_;
    }
    order_ = place->ranks->Rank(*place);
    epoch_ = place->ranks->Epoch();
    return order_;
}

void GxFilterValue::SetOrder(int order) {
    order_ = order;
    // Stamped with the current epoch, the given number wins over the rank until the ranks' epoch
    // moves on.
    epoch_ = 0;
    if (place_ != nullptr && place_->ranks != nullptr) {
        epoch_ = place_->ranks->Epoch();
        place_->ranks->NoteGiven();
    }
}

void GxFilterValue::Split() {
    if (!allShown_) {
        return;
    }
    // After an assignment the shown set may not exist yet.
    if (!showPins_) {
        showPins_ = std::make_shared<GxPinSet>();
    }
    // A copy of the whole set takes its shape as it is, without a search per pin.
    *showPins_ = *refPins_;
    allShown_ = false;
}

void GxFilterValue::JoinIfAllShown() {
    // Sizes first, the cheap test; the items are compared only when the sizes match.
    if (!allShown_ && showPins_->size() == refPins_->size() &&
        showPins_->Items() == refPins_->Items()) {
        showPins_->clear();
        allShown_ = true;
    }
}

void GxFilterValue::AddPin(const std::shared_ptr<GxPin>& pin) {
    if (pin) {
        // Batches hand pins over in identity order, so the end is the usual place.
        refPins_->insert(refPins_->end(), pin);
        if (!allShown_) {
            showPins_->insert(showPins_->end(), pin);
            JoinIfAllShown();
        }
    }
}

void GxFilterValue::ShowPin(const std::shared_ptr<GxPin>& pin) {
    // Showing a member while every pin is shown changes nothing.
    if (!pin || (allShown_ && refPins_->contains(pin))) {
        return;
    }
    Split();
    showPins_->insert(pin);
    JoinIfAllShown();
}

void GxFilterValue::HidePin(const std::shared_ptr<GxPin>& pin) {
    if (!pin || (allShown_ && !refPins_->contains(pin))) {
        return;
    }
    Split();
    showPins_->erase(pin);
    JoinIfAllShown();
}

void GxFilterValue::RemovePin(const std::shared_ptr<GxPin>& pin) {
    if (pin) {
        refPins_->erase(pin);
        // After a split, removing the last hidden pin can make the sets equal: every {a, b}, shown
        // {a}, less b, join to {a}.
        if (!allShown_) {
            showPins_->erase(pin);
            JoinIfAllShown();
        }
    }
}

bool GxFilterValue::IsEnabled() const {
    return !GetShowPins()->empty();
}

bool GxFilterValue::IsPartialEnabled() const {
    // 3 shown of 5 is partial; 5 of 5 or 0 of 5 is not.
    return IsEnabled() && GetShowPins()->size() != refPins_->size();
}

std::string GxFilterValue::Describe(bool closed) const {
    std::string text = "\t" + name_ + "[ " + std::to_string(GetOrder()) +
                       " ]=" + (IsEnabled() ? "enabled" : "disabled") + "\n";
    const auto appendPins = [&text](const char* title, const GxPinSet& pins) {
        text += title;
        for (const std::shared_ptr<GxPin>& pin : pins) {
            text += "\t\t\t" + pin->GetDebugID() + "\n";
        }
    };
    appendPins("\t\tRef Pins\n", *refPins_);
    appendPins("\t\tShow Pins\n", *GetShowPins());
    text += "\t" + std::string(47, '-') + "\n";
    if (closed) {
        text += "\n";
    }
    return text;
}

void GxFilterValue::Dump() const {
    SysFilteredDebugPrintf("DIREDOZ", Describe(true));
}

std::ostream& operator<<(std::ostream& out, const GxFilterValue& value) {
    return out << value.Describe(false);
}

}  // namespace Diredoz
