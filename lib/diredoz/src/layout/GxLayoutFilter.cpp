// Hidden pins across saving and restoring: the hidden pins of a layout's axes, hiding the pins
// a text named, and the process-wide pin name map.
#include "layout/GxLayoutFilter.h"

#include "layout/GxLayout.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include "QelAssert.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <unordered_map>

namespace Diredoz {

namespace {}  // namespace

GxLayoutFilter::GxLayoutFilter() = default;

GxLayoutFilter::~GxLayoutFilter() = default;

void GxLayoutFilter::SetLayout(std::shared_ptr<GxLayout> layout) {
    layout_ = std::move(layout);
}

std::shared_ptr<GxPinSet>
GxLayoutFilter::GetHiddenPins(const std::vector<std::shared_ptr<GxPin>>& enabled,
                              const std::shared_ptr<GxPinSet>& visible) const {
    auto hidden = std::make_shared<GxPinSet>();
    if (!layout_ || !visible) {
        QEL_REPORT();
        return hidden;
    }
    // Both ranges are in pin-set order: one pass, and every hidden pin is appended at the end.
    std::set_difference(enabled.begin(), enabled.end(), visible->begin(), visible->end(),
                        std::inserter(hidden->Items(), hidden->end()),
                        GxPinSet::Set::key_compare());
    return hidden;
}

std::vector<std::shared_ptr<GxPin>> GxLayoutFilter::GetEnabledPins() const {
    if (!layout_) {
        return {};
    }
    return layout_->GetEnabledPinList();
}

void GxLayoutFilter::HideReadPins() {
    if (!layout_) {
        QEL_REPORT();
        return;
    }
    layout_->HideLeftPins(readLeft_);
    layout_->HideTopPins(readTop_);
}

// The pin name map ------------------------------------------------------------------------

namespace {

/// Whether pin a comes before pin b in pin-set order.
bool Before(const std::shared_ptr<GxPin>& a, const std::shared_ptr<GxPin>& b) {
    return a.owner_before(b);
}

}  // namespace

GxPinNameMap::GxPinNameMap() = default;

GxPinNameMap::~GxPinNameMap() = default;

std::shared_ptr<GxPinNameMap> GxPinNameMap::GetMap() {
    static const std::shared_ptr<GxPinNameMap> map = std::make_shared<GxPinNameMap>();
    return map;
}

void GxPinNameMap::Clear() {
    map_.clear();
    // The storage is kept: the next refill is usually as large.
    entered_.clear();
    names_.clear();
}

void GxPinNameMap::Enter(const std::shared_ptr<GxPin>& pin) {
    if (!pin) {
        return;
    }
    // The qualified name goes straight into the common buffer, not into a string per pin.
    const std::size_t offset = names_.size();
    pin->AppendQualifiedName(names_, false);
    entered_.push_back(Entered{offset, names_.size() - offset, pin});
}

void GxPinNameMap::Settle() const {
    if (entered_.empty()) {
        return;
    }
    const auto nameOf = [this](const Entered& entry) {
        return std::string_view(names_.data() + entry.offset, entry.length);
    };
    std::vector<const Entered*> byName;
    byName.reserve(entered_.size());
    for (const Entered& entry : entered_) {
        byName.push_back(&entry);
    }
    std::sort(byName.begin(), byName.end(), [&](const Entered* a, const Entered* b) {
        const int order = nameOf(*a).compare(nameOf(*b));
        return order < 0 || (order == 0 && Before(a->pin, b->pin));
    });
    // Of the pins of one name, the last in pin-set order is kept: the last of its run.
    for (std::size_t i = 0; i < byName.size(); ++i) {
        if (i + 1 < byName.size() && nameOf(*byName[i]) == nameOf(*byName[i + 1])) {
            continue;
        }
        map_.emplace_hint(map_.end(), std::string(nameOf(*byName[i])), byName[i]->pin);
    }
    std::vector<Entered>().swap(entered_);
    std::string().swap(names_);
}

std::vector<std::shared_ptr<GxPin>>
GxPinNameMap::Resolve(const std::vector<std::string>& names) const {
    std::vector<std::shared_ptr<GxPin>> pins(names.size());
    if (names.empty()) {
        return pins;
    }
    if (entered_.empty()) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            const auto found = map_.find(names[i]);
            if (found != map_.end()) {
                pins[i] = found->second;
            }
        }
        return pins;
    }
    // Not built yet: index the few names asked for and pass over the entered pins once,
    // rather than building the whole map.
    std::unordered_map<std::string_view, std::size_t> wanted;
    wanted.reserve(names.size());
    std::vector<std::size_t> slotOf(names.size());
    std::vector<const std::shared_ptr<GxPin>*> slots;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto added = wanted.emplace(names[i], slots.size());
        if (added.second) {
            slots.push_back(nullptr);
        }
        slotOf[i] = added.first->second;
    }
    for (const Entered& entry : entered_) {
        const auto found =
            wanted.find(std::string_view(names_.data() + entry.offset, entry.length));
        if (found == wanted.end()) {
            continue;
        }
        const std::shared_ptr<GxPin>*& slot = slots[found->second];
        if (!slot || Before(*slot, entry.pin)) {
            slot = &entry.pin;
        }
    }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (const std::shared_ptr<GxPin>* slot = slots[slotOf[i]]) {
            pins[i] = *slot;
        }
    }
    return pins;
}

GxPinNameMap::iterator GxPinNameMap::begin() {
    Settle();
    return map_.begin();
}

GxPinNameMap::iterator GxPinNameMap::end() {
    Settle();
    return map_.end();
}

GxPinNameMap::const_iterator GxPinNameMap::begin() const {
    Settle();
    return map_.begin();
}

GxPinNameMap::const_iterator GxPinNameMap::end() const {
    Settle();
    return map_.end();
}

GxPinNameMap::iterator GxPinNameMap::find(const std::string& name) {
    Settle();
    return map_.find(name);
}

GxPinNameMap::const_iterator GxPinNameMap::find(const std::string& name) const {
    Settle();
    return map_.find(name);
}

std::size_t GxPinNameMap::count(const std::string& name) const {
    Settle();
    return map_.count(name);
}

std::size_t GxPinNameMap::size() const {
    Settle();
    return map_.size();
}

bool GxPinNameMap::empty() const {
    return map_.empty() && entered_.empty();
}

GxPinNameMap::mapped_type& GxPinNameMap::operator[](const std::string& name) {
    Settle();
    return map_[name];
}

std::pair<GxPinNameMap::iterator, bool> GxPinNameMap::insert(const value_type& entry) {
    Settle();
    return map_.insert(entry);
}

GxPinNameMap::iterator GxPinNameMap::erase(const_iterator it) {
    Settle();
    return map_.erase(it);
}

std::size_t GxPinNameMap::erase(const std::string& name) {
    Settle();
    return map_.erase(name);
}

}  // namespace Diredoz
