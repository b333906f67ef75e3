// The layout archive: how layouts, fields, filters and pin sets are written to and read from
// XML archives, the class keys and versions the archives carry, and the layout and hidden-pin
// texts. Texts are checked before the archive reads them.
#include "GxReports.h"
#include "layout/GxLayout.h"

#include "filter/GxFilterKinds.h"
#include "layout/GxArchiveCheck.h"
#include "layout/GxArchiveError.h"
#include "layout/GxFieldKinds.h"
#include "layout/GxLayoutFilter.h"
#include "model/DiRedoz.h"
#include "model/GxPin.h"

#include "QelAssert.h"

#include <boost/archive/xml_iarchive.hpp>
#include <boost/archive/xml_oarchive.hpp>
#include <boost/serialization/base_object.hpp>
#include <boost/serialization/export.hpp>
#include <boost/serialization/map.hpp>
#include <boost/serialization/nvp.hpp>
#include <boost/serialization/set.hpp>
#include <boost/serialization/shared_ptr.hpp>
#include <boost/serialization/split_member.hpp>
#include <boost/serialization/string.hpp>
#include <boost/serialization/utility.hpp>
#include <boost/serialization/vector.hpp>
#include <boost/serialization/version.hpp>

#include <algorithm>
#include <cstdint>
#include <sstream>
#include <vector>

// Class versions: the number each class writes and hands to its reading code.
BOOST_CLASS_VERSION(Diredoz::GxLayout, 2)
BOOST_CLASS_VERSION(Diredoz::GxField, 2)
BOOST_CLASS_VERSION(Diredoz::GxFilter, 1)
BOOST_CLASS_VERSION(Diredoz::GxInstanceFilter, 1)
BOOST_CLASS_VERSION(Diredoz::GxPinSet, 0)
BOOST_CLASS_VERSION(Diredoz::GxLayoutFilter, 0)

// Class keys: the polymorphic classes written through pointers, each under its class name. Every
// field kind has version 1; the filter kinds other than the instance kind keep version 0.
BOOST_CLASS_EXPORT_KEY2(Diredoz::GxLayout, "GxLayout")
BOOST_CLASS_EXPORT_KEY2(Diredoz::GxPinSet, "GxPinSet")
#define DIREDOZ_KIND_KEYS(Kind)                                                                    \
    BOOST_CLASS_EXPORT_KEY2(Diredoz::Gx##Kind##Field, "Gx" #Kind "Field")                          \
    BOOST_CLASS_EXPORT_KEY2(Diredoz::Gx##Kind##Filter, "Gx" #Kind "Filter")                        \
    BOOST_CLASS_VERSION(Diredoz::Gx##Kind##Field, 1)
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_KIND_KEYS)
#undef DIREDOZ_KIND_KEYS

namespace Diredoz {

namespace {

using boost::serialization::base_object;
using boost::serialization::make_nvp;

}  // namespace

// Fields and filters ----------------------------------------------------------------------

template <class Archive>
void GxField::serialize(Archive& archive, unsigned int version) {
    if (version == 1) {
        std::string storedName;  // the field keeps the name its kind gives it
        archive& make_nvp("name", storedName);
    }
    std::int32_t pos = pos_;
    std::int32_t type = type_;
    archive& make_nvp("instance", instance_);
    archive& make_nvp("pos", pos);
    archive& make_nvp("type", type);
    archive& make_nvp("order", order_);
    pos_ = Position(pos);
    type_ = FieldType(type);
}

template <GxField::FieldType Kind>
template <class Archive>
void GxFieldKind<Kind>::serialize(Archive& archive, unsigned int /*version*/) {
    if (Archive::is_saving::value) {
        // The filter is made on first use, as by every reader of it: so a text never depends
        // on whether pins have been through the field yet.
        MakeFilter();
    }
    archive& make_nvp("base", base_object<GxField>(*this));
    archive& make_nvp("filter", filter_);
}

template <class Archive>
void GxFilter::serialize(Archive& archive, unsigned int version) {
    if (version == 0) {
        archive& make_nvp("sort", ascending_);
    }
    archive& make_nvp("collapsed", collapsed_);
}

template <GxField::FieldType Kind>
template <class Archive>
void GxFilterKind<Kind>::serialize(Archive& archive, unsigned int /*version*/) {
    archive& make_nvp("base", base_object<GxFilter>(*this));
}

template <class Archive>
void GxInstanceFilter::serialize(Archive& archive, unsigned int version) {
    archive& make_nvp("base", base_object<GxFilter>(*this));
    if (version == 0) {
        std::string instanceName;  // the top instance is looked up in the design instead
        archive& make_nvp("InstName", instanceName);
    }
}

// Pin sets and hidden pins ----------------------------------------------------------------

template <class Archive>
void GxPinSet::save(Archive& archive, unsigned int /*version*/) const {
    std::vector<std::string> names;
    names.reserve(pins_.size());
    for (const std::shared_ptr<GxPin>& pin : pins_) {
        if (pin) {
            names.push_back(pin->GetQualifiedName(false));
        }
    }
    const int size = static_cast<int>(names.size());
    archive << make_nvp("size", size);
    for (const std::string& name : names) {
        archive << make_nvp("pin", name);
    }
}

template <class Archive>
void GxPinSet::load(Archive& archive, unsigned int /*version*/) {
    int size = 0;
    archive >> make_nvp("size", size);
    // The names are resolved together: one pass over the name map for the whole set.
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(std::clamp(size, 0, 1 << 16)));
    for (int i = 0; i < size; ++i) {
        names.emplace_back();
        archive >> make_nvp("pin", names.back());
    }
    for (const std::shared_ptr<GxPin>& pin : GxPinNameMap::GetMap()->Resolve(names)) {
        if (pin) {
            pins_.insert(pin);
        }
    }
}

template <class Archive>
void GxPinSet::serialize(Archive& archive, unsigned int version) {
    boost::serialization::split_member(archive, *this, version);
}

template <class Archive>
void GxLayoutFilter::save(Archive& archive, unsigned int /*version*/) const {
    if (!layout_) {
        QEL_REPORT();
    }
    // Nothing changes the pins while the text is written: both axes take the same list.
    const std::vector<std::shared_ptr<GxPin>> enabled = GetEnabledPins();
    const std::shared_ptr<GxPinSet> left =
        GetHiddenPins(enabled, layout_ ? layout_->GetLeftPins() : std::make_shared<GxPinSet>());
    archive << make_nvp("left", left);
    const std::shared_ptr<GxPinSet> top =
        GetHiddenPins(enabled, layout_ ? layout_->GetTopPins() : std::make_shared<GxPinSet>());
    archive << make_nvp("top", top);
}

template <class Archive>
void GxLayoutFilter::load(Archive& archive, unsigned int /*version*/) {
    archive >> make_nvp("left", readLeft_);
    archive >> make_nvp("top", readTop_);
}

template <class Archive>
void GxLayoutFilter::serialize(Archive& archive, unsigned int version) {
    boost::serialization::split_member(archive, *this, version);
}

// Layouts ---------------------------------------------------------------------------------

template <class Archive>
void GxLayout::save(Archive& archive, unsigned int version) const {
    if (version == 0) {
        Report(GxReports::kArchiveWriteVersionZero);
    }
    archive << make_nvp("name", name_);
    // A layout that never had a horizontal array writes it as absent, as it was read.
    const GxFieldArray horizontal =
        horizontalAbsent_ && horizontal_->empty() ? GxFieldArray() : horizontal_;
    archive << make_nvp("HorzFields", horizontal);
    archive << make_nvp("top_instance_map", topFields_);
}

template <class Archive>
void GxLayout::load(Archive& archive, unsigned int version) {
    if (version == 0) {
        Report(GxReports::kArchiveReadVersionZero);
    }
    archive >> make_nvp("name", name_);
    archive >> make_nvp("HorzFields", horizontal_);
    // A text without the array gives an empty one, so that no operation meets an empty pointer;
    // it is written as absent again while it stays empty.
    horizontalAbsent_ = !horizontal_;
    if (!horizontal_) {
        horizontal_ = std::make_shared<GxFieldVector>();
    }
    // An empty entry would be a field of no kind at all.
    const auto empty = std::remove(horizontal_->begin(), horizontal_->end(), nullptr);
    bool changed = empty != horizontal_->end();
    horizontal_->erase(empty, horizontal_->end());
    // Each field's order is its place in the array: a stored order out of step would make the
    // field read the wrong level of the grouping.
    for (std::size_t i = 0; i < horizontal_->size(); ++i) {
        if ((*horizontal_)[i]->GetOrder() != static_cast<int>(i)) {
            changed = true;
        }
    }
    if (version == 1 && IsNetRow(horizontal_) != IsOldNetRow(horizontal_)) {
        // Rows of the first version grouped by net when a Net field came before any Instance
        // field; now the Net field must come first.
        Reorder(horizontal_);
        if (const std::shared_ptr<GxField> net = GetFieldByType(GxField::Net, horizontal_)) {
            SwitchField(horizontal_, static_cast<unsigned>(net->GetOrder()), 0);
        } else {
            Report(GxReports::kArchiveOldNetRowWithoutNet);
        }
        changed = true;
    }
    for (auto it = horizontal_->begin(); it != horizontal_->end();) {
        if (!(*it)->IsSupported()) {
            it = horizontal_->erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) {
        Reorder(horizontal_);
    }
    archive >> make_nvp("top_instance_map", topFields_);
}

template <class Archive>
void GxLayout::serialize(Archive& archive, unsigned int version) {
    boost::serialization::split_member(archive, *this, version);
}

// The texts -------------------------------------------------------------------------------

std::string GxLayout::ToXML() const {
    const std::shared_ptr<GxLayout> self =
        std::const_pointer_cast<GxLayout>(weak_from_this().lock());
    if (!self) {
        QEL_REPORT();
        return std::string();
    }
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream, boost::archive::no_header);
        archive << make_nvp("layout", self);
    }
    return stream.str();
}

std::shared_ptr<GxLayout> GxLayout::FromXML(std::shared_ptr<DiRedoz> model,
                                            const std::string& text) {
    const std::string checked = CheckLayoutText(text);
    std::shared_ptr<GxLayout> layout;
    {
        std::istringstream stream(checked);
        boost::archive::xml_iarchive archive(stream, boost::archive::no_header);
        archive >> make_nvp("layout", layout);
    }
    if (!layout) {
        throw GxArchiveError("the layout text holds no layout");
    }
    layout->SetModel(model);
    // Only the instance names of the stored top arrays survive. A map or array the text did
    // not hold stays absent, so that the layout writes the same text again.
    if (layout->topFields_) {
        for (auto& entry : *layout->topFields_) {
            entry.second = layout->GetDefaultInstanceArray(entry.first);
        }
    }
    for (const std::shared_ptr<GxField>& field : *layout->horizontal_) {
        field->SetLayout(layout);
    }
    return layout;
}

std::string GxLayout::GetFilterXML() {
    const std::shared_ptr<GxLayout> self = weak_from_this().lock();
    if (!self) {
        QEL_REPORT();
        return std::string();
    }
    GxLayoutFilter filter;
    filter.SetLayout(self);
    const GxLayoutFilter& written = filter;
    std::ostringstream stream;
    {
        boost::archive::xml_oarchive archive(stream, boost::archive::no_header);
        archive << make_nvp("filter", written);
    }
    return stream.str();
}

void GxLayout::HideUsingFilter(const std::string& text) {
    const std::shared_ptr<GxLayout> self = weak_from_this().lock();
    if (!self) {
        QEL_REPORT();
        return;
    }
    const std::string checked = CheckFilterText(text);
    {
        // The name map holds exactly the enabled pins; their order does not matter to it.
        const std::vector<std::shared_ptr<GxPin>> enabled = GetEnabledPinList();
        GxPinNameMap::GetMap()->Fill(enabled.begin(), enabled.end());
    }
    GxLayoutFilter filter;
    filter.SetLayout(self);
    {
        std::istringstream stream(checked);
        boost::archive::xml_iarchive archive(stream, boost::archive::no_header);
        archive >> make_nvp("filter", filter);
    }
    // Every name is resolved: only now is anything hidden.
    filter.HideReadPins();
    if (!IsNetRow(horizontal_)) {
        if (const std::shared_ptr<DiRedoz> model = GetDiRedoz()) {
            const std::shared_ptr<GxPinSet> constants = model->GetConstPins();
            HideTopPins(constants);
            HideLeftPins(constants);
        }
    }
}

}  // namespace Diredoz

BOOST_CLASS_EXPORT_IMPLEMENT(Diredoz::GxLayout)
BOOST_CLASS_EXPORT_IMPLEMENT(Diredoz::GxPinSet)
#define DIREDOZ_KIND_CLASSES(Kind)                                                                 \
    BOOST_CLASS_EXPORT_IMPLEMENT(Diredoz::Gx##Kind##Field)                                         \
    BOOST_CLASS_EXPORT_IMPLEMENT(Diredoz::Gx##Kind##Filter)
DIREDOZ_FOR_EACH_FIELD_KIND(DIREDOZ_KIND_CLASSES)
#undef DIREDOZ_KIND_CLASSES
