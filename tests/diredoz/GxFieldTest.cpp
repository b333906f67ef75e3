// Fields: the fifteen kinds' identities and pin values, the lazily made filter, assignment and
// cloning, weak links, double dispatch, the plain base, and pin batches reaching the buckets.
#include "filter/GxFilterKinds.h"
#include "layout/GxFieldKinds.h"
#include "layout/GxLayout.h"

#include "support/DesignBuilder.h"
#include "support/FilterFixture.h"

#include "QelAssert.h"

#include <gtest/gtest.h>

#include <typeinfo>
#include <vector>

namespace {

using namespace Diredoz;
using DiredozTest::Names;
using DiredozTest::Pins;
using DiredozTest::TestDesign;
using Vxmodel::VxDirection;

// Every report filed by the plain base field names this source path.
const char* const kField = "lib/diredoz/src/layout/GxField";

/// The dynamic class of the object a pointer designates.
template <typename T>
const std::type_info& KindOf(const std::shared_ptr<T>& object) {
    // Binding a reference to the pointee makes typeid yield the object's dynamic class. Typeid
    // applied to the pointer would only give the static type.
    const T& target = *object;
    return typeid(target);
}

// Each kind is built horizontal with no layout, the shape shared by the identity, value and visit
// tests.
template <typename K>
std::shared_ptr<GxField> Make() {
    return std::make_shared<K>(GxField::Horizontal, nullptr);
}

// A detection idiom: the trait is true only when IsCommentField can be called on a const T, and
// the same pattern follows for IsOrderField.
template <typename T, typename = void>
struct HasIsCommentField : std::false_type {};
template <typename T>
struct HasIsCommentField<T, std::void_t<decltype(std::declval<const T&>().IsCommentField())>>
    : std::true_type {};
template <typename T, typename = void>
struct HasIsOrderField : std::false_type {};
template <typename T>
struct HasIsOrderField<T, std::void_t<decltype(std::declval<const T&>().IsOrderField())>>
    : std::true_type {};

// These compile-time checks confirm that the comment and order queries belong only to their own
// kinds and not to the base or to other kinds.
static_assert(HasIsCommentField<GxCommentField>::value && !HasIsCommentField<GxNetField>::value &&
                  !HasIsCommentField<GxOrderField>::value,
              "only the Comment kind answers IsCommentField");
static_assert(HasIsOrderField<GxOrderField>::value && !HasIsOrderField<GxCommentField>::value,
              "only the Order kind answers IsOrderField");

// Names need not be unique: the DrcIcon kind answers "Type", as the Type kind does. The supported
// flag is true for some kinds and false for others, and it is checked per kind.
TEST(GxFieldKinds, IdentityOfEachKind) {
    const struct {
        std::shared_ptr<GxField> field;
        GxField::FieldType type;
        const char* name;
        bool supported;
        const std::type_info& filter;
        const char* emptyValue;
    } cases[] = {
        {Make<GxNetField>(), GxField::Net, "Net", true, typeid(GxNetFilter), "(unconnected)"},
        {Make<GxInstanceField>(), GxField::Instance, "Instance", true, typeid(GxInstanceFilter),
         ""},
        {Make<GxPortField>(), GxField::Port, "Port Name", true, typeid(GxPortFilter), ""},
        {Make<GxDirectionField>(), GxField::Direction, "Direction", true, typeid(GxDirectionFilter),
         ""},
        {Make<GxBusField>(), GxField::Bus, "Width", true, typeid(GxBusFilter), ""},
        {Make<GxAutoField>(), GxField::Auto, "Auto", false, typeid(GxAutoFilter), ""},
        {Make<GxCommentField>(), GxField::Comment, "Comment", false, typeid(GxCommentFilter), ""},
        {Make<GxOrderField>(), GxField::Order, "Order", false, typeid(GxOrderFilter), ""},
        {Make<GxSliceField>(), GxField::Slice, "Slice", true, typeid(GxSliceFilter), "(Scalar)"},
        {Make<GxExportField>(), GxField::Export, "Export", false, typeid(GxExportFilter), ""},
        {Make<GxTypeField>(), GxField::Type, "Type", false, typeid(GxTypeFilter), ""},
        {Make<GxConduitField>(), GxField::Conduit, "Conduit", false, typeid(GxConduitFilter), ""},
        {Make<GxDrcIconField>(), GxField::DrcIcon, "Type", true, typeid(GxDrcIconFilter), ""},
        {Make<GxDrcTypeField>(), GxField::DrcType, "Message", true, typeid(GxDrcTypeFilter), ""},
        {Make<GxDrcOrderField>(), GxField::DrcOrder, "Drc Order", true, typeid(GxDrcOrderFilter),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const GxField& field = *c.field;
        EXPECT_EQ(field.GetType(), c.type);
        EXPECT_EQ(field.GetName(), c.name);
        EXPECT_EQ(field.IsSupported(), c.supported);
        EXPECT_EQ(field.GetPos(), GxField::Horizontal);
        EXPECT_EQ(field.GetOrder(), -1) << "not numbered until a layout does it";
        EXPECT_EQ(field.GetInstanceName(), "");

        // The filter is made on first request, then returned unchanged on later requests, and it
        // points back at its field. Its empty value is the text shown for a blank bucket.
        auto filter = c.field->GetFilter();
        ASSERT_TRUE(filter);
        EXPECT_EQ(KindOf(filter), c.filter);
        EXPECT_EQ(c.field->GetFilter(), filter) << "made once";
        EXPECT_EQ(filter->GetField(), c.field);
        EXPECT_EQ(filter->GetEmptyValue(), c.emptyValue);

        // A clone has the same dynamic kind but owns a new filter of the same filter kind.
        auto clone = c.field->Clone();
        EXPECT_EQ(KindOf(clone), typeid(field));
        EXPECT_EQ(clone->GetType(), c.type);
        EXPECT_NE(clone->GetFilter(), filter);
        EXPECT_EQ(KindOf(clone->GetFilter()), c.filter);
    }
    EXPECT_TRUE(GxCommentField().IsCommentField());
    EXPECT_TRUE(GxOrderField().IsOrderField());
}

TEST(GxFieldKinds, PinValueOfEachKind) {
    TestDesign d;
    // clk has a net, the conduit flag and order 3. nc is unconnected and carries error info. low
    // is the [3:0] slice of the data bus. rstIn shares rst_net with the top port rst.
    auto clk = d.In("U1", "clk", "clk_net");
    auto nc = d.In("U1", "nc");
    auto data = d.Bus("U1", "data", "[7:0]", VxDirection::Output, "bus_net");
    auto low = d.Slice(data, "[3:0]", "low_net");
    d.Port("rst", VxDirection::Input, "rst_net");
    auto rstIn = d.In("U1", "rst_in", "rst_net");
    d.model->SetConduit(clk, true);
    d.model->SetOrder(clk, 3);
    QelErrInfo info;
    info.severity = 3;
    info.type = "Width";
    info.order = "12";
    d.model->SetErrorInfo(nc, &info);

    const auto grid = [](const std::shared_ptr<Vxmodel::VxPinBase>& pin) {
        return std::make_shared<GxPin>(pin);
    };
    const struct {
        std::shared_ptr<GxField> field;
        std::shared_ptr<GxPin> pin;
        const char* value;
        const char* display;
    } cases[] = {
        {Make<GxNetField>(), grid(clk), "clk_net", "clk_net"},
        {Make<GxNetField>(), grid(nc), "(unconnected)", "(unconnected)"},
        {Make<GxInstanceField>(), grid(clk), "U1", "U1"},
        {Make<GxInstanceField>(), grid(d.Pin("top", "rst")), "top", "top"},
        {Make<GxPortField>(), grid(low), "data", "data"},
        {Make<GxDirectionField>(), grid(data), "output", "output"},
        {Make<GxBusField>(), grid(low), "4", "4"},
        {Make<GxAutoField>(), grid(clk), "no", "no"},
        {Make<GxCommentField>(), grid(clk), "", ""},
        {Make<GxOrderField>(), grid(clk), "3", "3"},
        {Make<GxOrderField>(), grid(nc), "n/a", "n/a"},
        {Make<GxSliceField>(), grid(clk), "(Scalar)", ""},
        {Make<GxSliceField>(), grid(low), "[3:0]", "[3:0]"},
        {Make<GxExportField>(), grid(nc), "0", "0"},
        {Make<GxExportField>(), grid(clk), "0", "0"},
        {Make<GxExportField>(), grid(rstIn), "1", "1"},
        {Make<GxTypeField>(), grid(clk), "scalar", "scalar"},
        {Make<GxTypeField>(), grid(data), "vector", "vector"},
        {Make<GxConduitField>(), grid(clk), "1", "1"},
        {Make<GxConduitField>(), grid(nc), "0", "0"},
        {Make<GxDrcIconField>(), grid(nc), "Warning", "Warning"},
        {Make<GxDrcIconField>(), grid(clk), "Ok", "Ok"},
        {Make<GxDrcTypeField>(), grid(nc), "Width", "Width"},
        {Make<GxDrcOrderField>(), grid(nc), "12", "12"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field->GetName() + " of " + c.pin->GetName());
        EXPECT_EQ(c.field->GetPinValue(c.pin), c.value);
        EXPECT_EQ(c.field->GetDisplayValue(c.pin), c.display);
    }

    QelAssertionCapture capture;
    // A null pin gives an empty value and exactly one report.
    EXPECT_EQ(Make<GxNetField>()->GetPinValue(nullptr), "");
    EXPECT_EQ(capture.Reports().size(), 1u);
}

TEST(GxFieldAssign, CopiesIdentityAndClonesTheFilter) {
    auto layout = std::make_shared<GxLayout>("L", nullptr);
    auto parent = std::make_shared<GxNetField>(GxField::Parking, layout);
    auto source = std::make_shared<GxNetField>(GxField::Top, layout);
    source->SetOrder(4);
    source->SetParent(parent);
    source->SetInstanceName("u1");
    source->SetMultiple(true);
    TestDesign d;
    // Giving the source a pin and a collapse entry fills its filter, so the test can show that
    // assignment does not carry that state over.
    source->AddPins(Pins({std::make_shared<GxPin>(d.In("U1", "a", "n"))}));
    auto sourceFilter = source->GetFilter();
    sourceFilter->SetCollapsed(":a", true);

    auto target = std::make_shared<GxNetField>();
    *target = *source;
    EXPECT_EQ(target->GetType(), GxField::Net);
    EXPECT_EQ(target->GetPos(), GxField::Top);
    EXPECT_EQ(target->GetOrder(), 4);
    EXPECT_EQ(target->GetName(), "Net");
    EXPECT_EQ(target->GetInstanceName(), "u1");
    EXPECT_EQ(target->GetLayout(), layout);
    EXPECT_EQ(target->GetParent(), parent);
    EXPECT_FALSE(target->IsMultiple()) << "the multiple flag is not copied";
    auto targetFilter = target->GetFilter();
    EXPECT_NE(targetFilter, sourceFilter);
    EXPECT_EQ(targetFilter->GetField(), target);
    EXPECT_TRUE(targetFilter->GetValueMap()->empty());
    EXPECT_FALSE(targetFilter->ContainsCollapsed());

    auto clone = source->Clone();
    EXPECT_EQ(clone->GetOrder(), 4);
    EXPECT_EQ(clone->GetParent(), parent);
    EXPECT_FALSE(clone->IsMultiple());
    EXPECT_EQ(clone->GetFilter()->GetField(), clone);

    *source = *source;
    EXPECT_EQ(source->GetFilter(), sourceFilter) << "self-assignment keeps the buckets";
    EXPECT_EQ(sourceFilter->GetValueMap()->size(), 1u);
}

TEST(GxFieldAssign, DirectionKeepsItsNameAfterABaseAssignment) {
    GxDirectionField direction;
    // After a net field is assigned through the base, the direction kind still answers its own
    // name. The port kind answers the copied name member, so only Direction's name does not come
    // from that member.
    static_cast<GxField&>(direction) = GxNetField();
    EXPECT_EQ(direction.GetName(), "Direction");
    GxPortField port;
    static_cast<GxField&>(port) = GxNetField();
    EXPECT_EQ(port.GetName(), "Net") << "other kinds answer their name member";
}

TEST(GxFieldLinks, WeakReferencesEmptyOnceTheTargetIsGone) {
    auto layout = std::make_shared<GxLayout>("L", nullptr);
    auto parent = std::make_shared<GxPortField>(GxField::Parking, layout);
    GxPortField field(GxField::Horizontal, layout);
    field.SetParent(parent);
    EXPECT_EQ(field.GetLayout(), layout);
    EXPECT_EQ(field.GetParent(), parent);
    // Resetting the only strong owners empties both weak links, and SetLayout can link the field
    // again afterwards.
    parent.reset();
    layout.reset();
    EXPECT_EQ(field.GetParent(), nullptr);
    EXPECT_EQ(field.GetLayout(), nullptr);
    auto other = std::make_shared<GxLayout>("M", nullptr);
    field.SetLayout(other);
    EXPECT_EQ(field.GetLayout(), other);
}

/// Writes the kind each visit was made for.
class KindRecorder : public GxFieldVisitor {
public:
    // There is one override per kind, fifteen in all, and each records the visited field together
    // with the static kind its overload was chosen for.
    void Visit(GxDrcOrderField& f) override { Record(f); }
    void Visit(GxDrcTypeField& f) override { Record(f); }
    void Visit(GxDrcIconField& f) override { Record(f); }
    void Visit(GxConduitField& f) override { Record(f); }
    void Visit(GxOrderField& f) override { Record(f); }
    void Visit(GxExportField& f) override { Record(f); }
    void Visit(GxSliceField& f) override { Record(f); }
    void Visit(GxTypeField& f) override { Record(f); }
    void Visit(GxCommentField& f) override { Record(f); }
    void Visit(GxPortField& f) override { Record(f); }
    void Visit(GxNetField& f) override { Record(f); }
    void Visit(GxInstanceField& f) override { Record(f); }
    void Visit(GxDirectionField& f) override { Record(f); }
    void Visit(GxBusField& f) override { Record(f); }
    void Visit(GxAutoField& f) override { Record(f); }

    std::vector<std::pair<GxField*, const std::type_info*>> visits;  // field and static kind

private:
    template <typename K>
    void Record(K& field) {
        // Because K is deduced from the override that called it, the stored type is the static
        // kind that the visitor overload selected.
        visits.emplace_back(&field, &typeid(K));
    }
};

TEST(GxFieldVisit, OneCallForTheFieldsOwnKind) {
    const std::vector<std::shared_ptr<GxField>> fields = {
        Make<GxNetField>(),       Make<GxInstanceField>(), Make<GxPortField>(),
        Make<GxDirectionField>(), Make<GxBusField>(),      Make<GxAutoField>(),
        Make<GxCommentField>(),   Make<GxOrderField>(),    Make<GxSliceField>(),
        Make<GxExportField>(),    Make<GxTypeField>(),     Make<GxConduitField>(),
        Make<GxDrcIconField>(),   Make<GxDrcTypeField>(),  Make<GxDrcOrderField>(),
    };
    // Every kind's Accept must call exactly one overload, the one for its own dynamic kind, and
    // must pass itself.
    for (const auto& field : fields) {
        SCOPED_TRACE(field->GetType());
        KindRecorder recorder;
        field->Accept(recorder);
        ASSERT_EQ(recorder.visits.size(), 1u);
        EXPECT_EQ(recorder.visits[0].first, field.get());
        EXPECT_EQ(*recorder.visits[0].second, KindOf(field));
    }
}

TEST(GxFieldBase, PlainFieldReportsWhatOnlyKindsCanDo) {
    auto field = std::make_shared<GxField>("Plain");
    KindRecorder recorder;
    QelAssertionCapture capture;
    // Accept, both value queries, GetFilter and AddPins each file one report from the field
    // source, which makes five reports, and no visit is made.
    field->Accept(recorder);
    EXPECT_EQ(field->GetPinValue(std::make_shared<GxPin>()), "");
    EXPECT_EQ(field->GetDisplayValue(std::make_shared<GxPin>()), "");
    EXPECT_EQ(field->GetFilter(), nullptr);
    field->AddPins(Pins({std::make_shared<GxPin>()}));
    EXPECT_EQ(capture.Reports().size(), 5u);
    for (const auto& report : capture.Reports()) {
        EXPECT_EQ(report.first, kField);
    }
    EXPECT_TRUE(recorder.visits.empty());

    capture.Clear();
    // An empty batch returns before reaching the part that reports.
    field->ChangePins(std::make_shared<GxPinSet>());
    EXPECT_TRUE(capture.Reports().empty()) << "an empty batch does nothing";

    // A default field has position 0, no type, order -1 and an empty name. A clone of the named
    // plain field stays a plain field and keeps its name.
    const GxField unplaced;
    EXPECT_EQ(unplaced.GetPos(), GxField::Position(0));
    EXPECT_EQ(unplaced.GetType(), GxField::NoType);
    EXPECT_EQ(unplaced.GetOrder(), -1);
    EXPECT_EQ(unplaced.GetName(), "");
    auto copy = field->Clone();
    EXPECT_EQ(KindOf(copy), typeid(GxField));
    EXPECT_EQ(copy->GetName(), "Plain");
}

TEST(GxFieldPinFlow, BatchesReachTheBuckets) {
    TestDesign d;
    auto clk = std::make_shared<GxPin>(d.In("U1", "clk", "clk_net"));
    auto rst = std::make_shared<GxPin>(d.In("U1", "rst", "rst_net"));
    auto nc = std::make_shared<GxPin>(d.In("U1", "nc"));
    auto field = std::make_shared<GxNetField>(GxField::Horizontal, nullptr);
    // AddPins sorts the pins into buckets by net value, with the unconnected pin under the empty
    // value.
    field->AddPins(Pins({clk, rst, nc}));
    auto filter = field->GetFilter();
    EXPECT_EQ(Names(*filter->GetValueMap()), "clk_net rst_net (unconnected)");

    d.model->Connect(d.Pin("U1", "nc"), d.Net("clk_net"));
    // Re-sending nc after it has been connected moves it into the clk_net bucket. The emptied
    // unconnected bucket disappears, and clk_net now holds two pins.
    field->ChangePins(Pins({nc}));
    EXPECT_EQ(Names(*filter->GetValueMap()), "clk_net rst_net");
    EXPECT_EQ(filter->GetValueMap()->GetFV("clk_net")->GetRefPins()->size(), 2u);

    // rst is the only pin in rst_net, so hiding it disables that bucket and showing it enables the
    // bucket again. Removing rst drops the bucket entirely.
    field->HidePins(Pins({rst}));
    EXPECT_FALSE(filter->GetValueMap()->GetFV("rst_net")->IsEnabled());
    field->ShowPins(Pins({rst}));
    EXPECT_TRUE(filter->GetValueMap()->GetFV("rst_net")->IsEnabled());
    field->RemovePins(Pins({rst}));
    EXPECT_EQ(Names(*filter->GetValueMap()), "clk_net");
}

}  // namespace
