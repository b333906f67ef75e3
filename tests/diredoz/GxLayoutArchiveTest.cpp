// The layout and hidden-pin texts: round trips, the checked-in texts, older versions, the
// check that refuses broken texts before they are read, and hiding pins again from a text.
#include "filter/GxFilter.h"
#include "layout/GxArchiveCheck.h"
#include "layout/GxArchiveError.h"
#include "layout/GxFieldKinds.h"
#include "layout/GxLayout.h"
#include "layout/GxLayoutFilter.h"
#include "model/DiRedoz.h"
#include "model/GxPin.h"

#include "support/DesignBuilder.h"
#include "support/FieldArrays.h"
#include "support/GridRecorder.h"

#include <gtest/gtest.h>
#include <rapidcheck.h>
#include <rapidcheck/gtest.h>

#include "QelAssert.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using namespace Vxmodel;
using DiredozTest::Kinds;
using DiredozTest::KindsOf;
using DiredozTest::Names;
using DiredozTest::OrdersOf;
using DiredozTest::TestDesign;
using Reports = std::vector<QelAssertionCapture::Report>;

// Reads the whole file in binary mode, so fixture texts are compared byte for byte with no
// line-ending translation; a file that cannot be opened reads as an empty string, which then fails
// any comparison with a written text.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The text with every occurrence of from replaced by to; fails the test when from is absent.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // The first search doubles as the check that from occurs at all, so a typo in a fixture edit
    // fails the test instead of silently leaving the text unchanged.
    std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the text";
    while (at != std::string::npos) {
        text.replace(at, from.size(), to);
        // The next search starts after the inserted text, not after the old match. This matters
        // when to contains from: replacing "<collapsed" by "<sort>0</sort><collapsed" would
        // otherwise find the new "<collapsed" again and loop forever.
        at = text.find(from, at + to.size());
    }
    return text;
}

/// The text with the object number of the first pointer after anchor replaced by reference.
std::string ReferTo(std::string text, const std::string& anchor, const std::string& reference) {
    // Searches for the attribute opening only from the anchor onward, so the pointer edited is the
    // first one after the anchor rather than the first one in the text.
    const std::size_t start = text.find("object_id=\"", text.find(anchor));
    EXPECT_NE(start, std::string::npos) << "no object number after \"" << anchor << "\"";
    // The replaced span runs from the attribute start to its closing quote: 11 is the length of
    // object_id=" so the search for the closing quote starts inside the value. For example,
    // object_id="_3" becomes object_id_reference="_40".
    return start == std::string::npos
               ? text
               : text.replace(start, text.find('"', start + 11) + 1 - start, reference);
}

/// The text with the first occurrence of from replaced by to.
std::string ReplaceFirst(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << "no \"" << from << "\" in the text";
    // Unlike Replace, only one occurrence changes, which lets a case break a single element, such
    // as one count or one order, while the rest of the text stays valid.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

/// U1.a and U2.b on n1, U2.c on n2, a bus on U1, a clock port, the power and ground constants,
/// and the grid model that shows them all.
class Archive : public testing::Test {
protected:
    // Every test here starts from the same small design: two nets with a driver and loads, a
    // four-bit bus, a port, and the power and ground instances. Syncronize(true) brings the grid
    // model up to date before any layout reads its pins.
    void SetUp() override {
        d.Out("U1", "a", "n1");
        d.In("U2", "b", "n1");
        d.In("U2", "c", "n2");
        d.Bus("U1", "data", "[3:0]", VxDirection::Output, "bus");
        d.Port("clk", VxDirection::Input, "clk");
        d.model->AddVccInstance();
        d.model->AddGndInstance();
        grid = DiRedoz::GetModel(d.core);
        grid->Syncronize(true);
    }

    /// Feeds the layout the enabled pins on both axes, as an editor does.
    std::shared_ptr<GxLayout> Fed(const std::shared_ptr<GxLayout>& layout) {
        // Constant pins are removed before feeding, so both axes hold only the enabled
        // non-constant pins, as an editor would show them.
        const auto pins = layout->RemoveConstPins(grid->GetEnabledPins());
        layout->AddLeftPins(pins);
        layout->AddTopPins(pins);
        return layout;
    }

    // Gathers the enabled pins whose qualified name, as GetQualifiedName(false) gives it, equals
    // one of the given names.
    std::shared_ptr<GxPinSet> Set(std::initializer_list<const char*> names) {
        auto set = std::make_shared<GxPinSet>();
        const auto enabled = grid->GetEnabledPins();
        for (const auto& pin : *enabled) {
            for (const char* name : names) {
                if (pin->GetQualifiedName(false) == name) {
                    set->insert(pin);
                }
            }
        }
        // A name that matches no enabled pin leaves the set smaller than the list, so a misspelt
        // pin name fails here instead of hiding nothing later.
        EXPECT_EQ(set->size(), names.size());
        return set;
    }

    /// An instance layout with the design-rule column, a moved field, two added kinds,
    /// collapsed values with characters the text must escape, and three top-instance arrays.
    std::shared_ptr<GxLayout> Edited() {
        // The true argument asks for the design-rule column, which the round trip must also carry.
        auto layout = GxLayout::GetDefaultInstanceLayout(grid, true);
        layout->AddHorzField(MakeField(GxField::Bus, GxField::Horizontal, layout));
        layout->AddHorzField(MakeField(GxField::Direction, GxField::Horizontal, layout));
        // Moving a field after adding it makes the stored orders differ from the order of
        // addition, so the text must carry the moved order.
        layout->MoveField(layout->GetHorizontalFields(), 4, 2);
        auto filter =
            GxLayout::GetFieldByType(GxField::Port, layout->GetHorizontalFields())->GetFilter();
        filter->SetCollapsed(":U1:data", true);
        // This collapsed value holds <, &, >, a double and a single quote and a space, each of
        // which the writer must escape and the reader must restore exactly.
        filter->SetCollapsed("U2:<&>\"' x", true);
        // Asking for the instance fields of "", U1 and U2 creates three top-instance arrays; the
        // restore test expects all three back.
        layout->GetInstanceFields("");
        layout->GetInstanceFields("U1");
        layout->GetInstanceFields("U2");
        return Fed(layout);
    }

    // Puts each file under the test framework's temporary folder so test runs leave nothing in the
    // source tree.
    std::string TempPath(const std::string& name) { return testing::TempDir() + "/" + name; }

    TestDesign d;
    std::shared_ptr<DiRedoz> grid;
};

TEST_F(Archive, LayoutTextsReadBackToTheSameText) {
    // A named-but-empty layout and a default-constructed one differ: the second never creates its
    // field arrays, so the writer must handle absent arrays as well as empty ones.
    auto bare = std::make_shared<GxLayout>("", grid);  // empty name, empty rows
    auto unset = std::make_shared<GxLayout>();         // arrays never made
    const struct {
        const char* title;
        std::shared_ptr<GxLayout> layout;
    } cases[] = {
        {"instance", Fed(GxLayout::GetDefaultInstanceLayout(grid, false))},
        {"instance with design rules", Fed(GxLayout::GetDefaultInstanceLayout(grid, true))},
        {"net", Fed(GxLayout::GetDefaultNetLayout(grid, false))},
        {"net with design rules", Fed(GxLayout::GetDefaultNetLayout(grid, true))},
        {"edited", Edited()},
        {"bare", bare},
        {"unset", unset},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        const std::string text = c.layout->ToXML();
        // rfind with a start of zero tests for a prefix: the text must begin with the layout
        // element as class 0, with no XML declaration and no serialization wrapper ahead of it.
        EXPECT_EQ(text.rfind("<layout class_id=\"0\"", 0), 0u) << text.substr(0, 40);
        EXPECT_EQ(text.find("<?xml"), std::string::npos);
        EXPECT_EQ(text.find("boost_serialization"), std::string::npos);
        // The check returns the text it was given when it finds nothing wrong, so equality with
        // the input means the writer never produces a text the reader would refuse.
        EXPECT_EQ(CheckLayoutText(text), text) << "a written text passes the check unchanged";

        const auto copy = GxLayout::FromXML(grid, text);
        // Reading and writing again must give the same bytes; any field, order or collapsed value
        // lost on reading would show as a difference here.
        EXPECT_EQ(copy->ToXML(), text);

        QelAssertionCapture capture;
        // The reload check needs a model to read the text back against; the unset case has none
        // until it is given here.
        c.layout->SetModel(grid);
        const std::string path = TempPath(std::string("reload-") + c.title);
        // Test writes the layout's text and the text of its reloaded copy to two files named with
        // _0 and _1 suffixes; both must match the text written directly and raise no report.
        c.layout->Test(path);
        EXPECT_EQ(capture.Reports(), Reports{});
        EXPECT_EQ(ReadFile(path + "_0.xml"), text);
        EXPECT_EQ(ReadFile(path + "_1.xml"), text);
    }
}

TEST_F(Archive, ARestoredLayoutHasTheFieldsAndCollapsedValuesButNoPins) {
    const auto source = Edited();
    const auto copy = GxLayout::FromXML(grid, source->ToXML());

    // The copy keeps the name the default instance layout was created with.
    EXPECT_EQ(copy->GetName(), "I2I");
    EXPECT_EQ(KindsOf(copy->GetHorizontalFields()), KindsOf(source->GetHorizontalFields()));
    // Orders come back renumbered by place, 0 to 5 for the six fields, whatever the orders of the
    // source were after the move.
    EXPECT_EQ(OrdersOf(copy->GetHorizontalFields()), (std::vector<int>{0, 1, 2, 3, 4, 5}));
    for (std::size_t i = 0; i < source->GetHorizontalFields()->size(); ++i) {
        const auto& field = copy->GetHorizontalFields()->at(i);
        EXPECT_EQ(field->GetLayout(), copy);
        EXPECT_EQ(field->GetPos(), GxField::Horizontal);
        EXPECT_EQ(field->GetName(), source->GetHorizontalFields()->at(i)->GetName());
        EXPECT_EQ(field->GetFilter()->GetCollapsed(),
                  source->GetHorizontalFields()->at(i)->GetFilter()->GetCollapsed());
    }
    // The value with escaped characters reads back exactly as it was set, and no extra collapsed
    // value appears.
    EXPECT_EQ(GxLayout::GetFieldByType(GxField::Port, copy->GetHorizontalFields())
                  ->GetFilter()
                  ->GetCollapsed(),
              (std::set<std::string>{":U1:data", "U2:<&>\"' x"}));

    // The top arrays come back as the defaults of their instance names.
    const auto& top = *copy->GetTopInstanceFieldMap();
    // One array per instance name asked for in Edited, empty name included.
    ASSERT_EQ(top.size(), 3u);
    for (const auto& entry : top) {
        SCOPED_TRACE(entry.first);
        ASSERT_EQ(entry.second->size(), 1u);
        const auto& field = entry.second->front();
        // The array for the empty instance name holds an Instance field; each named instance gets
        // a Port field.
        EXPECT_EQ(field->GetType(), entry.first.empty() ? GxField::Instance : GxField::Port);
        EXPECT_EQ(field->GetInstanceName(), entry.first);
        EXPECT_EQ(field->GetLayout(), copy);
    }
    EXPECT_EQ(copy->GetDiRedoz(), grid);
    // Pins are not part of the text: a restored layout must be fed again before it shows anything.
    EXPECT_TRUE(copy->GetLeftPins()->empty());
    EXPECT_TRUE(copy->GetTopPins()->empty());
}

TEST_F(Archive, UnsupportedKindsAreDroppedOnReadingAndTheRestRenumbered) {
    auto layout = std::make_shared<GxLayout>("L", grid);
    // Nine kinds are added directly, bypassing the editing checks; Comment, Auto, Type, Order,
    // Export and Conduit are among them and do not survive a read.
    for (auto type : {GxField::Net, GxField::Comment, GxField::Slice, GxField::Auto, GxField::Type,
                      GxField::Order, GxField::Export, GxField::Conduit, GxField::Bus}) {
        layout->AddHorzField(MakeField(type, GxField::Horizontal, layout));
    }
    const auto copy = GxLayout::FromXML(grid, layout->ToXML());
    // Only Net, Slice and Bus are kept, and their orders close up to 0, 1 and 2 in place of the
    // gaps the dropped kinds left.
    EXPECT_EQ(KindsOf(copy->GetHorizontalFields()),
              (Kinds{GxField::Net, GxField::Slice, GxField::Bus}));
    EXPECT_EQ(OrdersOf(copy->GetHorizontalFields()), (std::vector<int>{0, 1, 2}));

    QelAssertionCapture capture;
    layout->Test(TempPath("unsupported"));
    // The reload check raises exactly one report, from the place in GxLayout that the failed-write
    // test below excludes, because the reloaded text lacks the dropped kinds.
    EXPECT_EQ(capture.Reports(), (Reports{{"lib/diredoz/src/layout/GxLayout", 1110}}));
    // The two written files differ: the second is the text of the copy without the dropped kinds.
    EXPECT_NE(ReadFile(TempPath("unsupported_0.xml")), ReadFile(TempPath("unsupported_1.xml")));
}

TEST_F(Archive, EveryKindAUserCanAddSurvivesASaveAndReload) {
    // Old texts that hold unsupported kinds still read as before (above); a layout never gets
    // them through the guarded editing operations, so what a user builds writes back the same.
    auto layout = std::make_shared<GxLayout>("L", grid);
    // Net is only accepted once another field is present, so the first pass adds the other
    // accepted kinds and the second pass adds Net; that is why Net ends the expected list.
    for (int pass = 0; pass < 2; ++pass) {  // a Net field is refused while the array is empty
        // Walks each integer value from Net to DrcOrder as a field kind and adds only those
        // CanAddField accepts, so the result lists exactly what the guarded operations allow.
        for (int kind = GxField::Net; kind <= GxField::DrcOrder; ++kind) {
            const auto type = static_cast<GxField::FieldType>(kind);
            if (layout->CanAddField(type, layout->GetHorizontalFields(), -1)) {
                layout->AddField(MakeField(type, GxField::Horizontal, layout),
                                 layout->GetHorizontalFields(), -1);
            }
        }
    }
    // Kinds the guards refuse, such as Comment, never reach the array, so the written text reads
    // back unchanged and the reload check stays silent.
    EXPECT_EQ(
        KindsOf(layout->GetHorizontalFields()),
        (Kinds{GxField::Instance, GxField::Port, GxField::Direction, GxField::Bus, GxField::Slice,
               GxField::DrcIcon, GxField::DrcType, GxField::DrcOrder, GxField::Net}));
    const std::string text = layout->ToXML();
    EXPECT_EQ(GxLayout::FromXML(grid, text)->ToXML(), text);
    QelAssertionCapture capture;
    layout->Test(TempPath("every-kind"));
    EXPECT_EQ(capture.Reports(), Reports{});
}

TEST_F(Archive, StoredFieldOrdersOutOfStepAreRenumberedByPlace) {
    // An order past the array made the Net field read a level that does not exist: one bucket
    // for every pin, and a report for each.
    const std::string text = Fed(GxLayout::GetDefaultNetLayout(grid, false))->ToXML();
    // Three broken orders of the first field: one past the two-field array, one negative, and one
    // equal to the second field's order.
    for (const char* order : {"20", "-3", "1"}) {
        SCOPED_TRACE(order);
        const auto copy =
            GxLayout::FromXML(grid, ReplaceFirst(text, "<order>0</order>",
                                                 std::string("<order>") + order + "</order>"));
        // Whatever order was stored, the fields are renumbered 0 and 1 by their place in the
        // array.
        EXPECT_EQ(OrdersOf(copy->GetHorizontalFields()), (std::vector<int>{0, 1}));
        QelAssertionCapture capture;
        // Feeding must not report anything; with an out-of-range order the Net field would report
        // once per pin.
        Fed(copy);
        EXPECT_EQ(capture.Reports(), Reports{});
        const auto fresh = Fed(GxLayout::GetDefaultNetLayout(grid, false));
        // The Net field of the copy groups the pins into as many values as the Net field of a
        // freshly made layout, which shows it reads the right level.
        EXPECT_EQ(copy->GetHorizontalFields()->at(0)->GetFilter()->GetValueMap()->size(),
                  fresh->GetHorizontalFields()->at(0)->GetFilter()->GetValueMap()->size());
    }
}

TEST_F(Archive, ALayoutReadWithoutRowsTreatsTheAbsentArrayAsEmpty) {
    const std::string text = std::make_shared<GxLayout>()->ToXML();
    const auto layout = GxLayout::FromXML(grid, text);
    const GxFieldArray& rows = layout->GetHorizontalFields();
    // Reading a text without rows still creates the array, so callers never get a null array from
    // a restored layout.
    ASSERT_NE(rows, nullptr);
    EXPECT_TRUE(rows->empty());
    auto net = MakeField(GxField::Net, GxField::Horizontal, layout);
    // With nothing in the array, deleting and moving are refused and a move with out-of-range
    // places does nothing.
    EXPECT_FALSE(layout->CanDeleteField(net, rows));
    EXPECT_FALSE(layout->DeleteField(net, rows));
    EXPECT_FALSE(layout->CanMoveField(rows, 0, 0));
    layout->MoveField(rows, 0, 1);
    EXPECT_FALSE(GxLayout::ContainsCollapsed(0, rows));
    GxLayout::ExpandAll(0, rows);
    // The editing calls above left the array empty, so it is still written as absent and the text
    // is unchanged.
    EXPECT_EQ(layout->ToXML(), text) << "still written as absent while empty";

    // Null arrays handed in by a caller are empty arrays too, never dereferenced.
    const GxFieldArray none;
    EXPECT_FALSE(layout->CanDeleteField(net, none));
    EXPECT_FALSE(layout->CanMoveField(none, 0, 0));
    layout->MoveField(none, 0, 0);
    EXPECT_FALSE(GxLayout::ContainsCollapsed(0, none));
    GxLayout::ExpandAll(0, none);
    {
        QelAssertionCapture capture;
        // Adding into a null array is refused and raises one report, unlike the other operations
        // on a null array, which return quietly.
        EXPECT_FALSE(layout->AddField(net, none, 0));
        EXPECT_EQ(capture.Reports().size(), 1u);
    }

    // Rows added later are kept and written.
    ASSERT_TRUE(layout->CanAddField(GxField::Instance, rows, -1));
    // Once a field is added, the array is written and read back with it.
    layout->AddHorzField(MakeField(GxField::Instance, GxField::Horizontal, layout));
    EXPECT_EQ(KindsOf(layout->GetHorizontalFields()), (Kinds{GxField::Instance}));
    EXPECT_EQ(KindsOf(GxLayout::FromXML(grid, layout->ToXML())->GetHorizontalFields()),
              (Kinds{GxField::Instance}));
}

TEST_F(Archive, AReloadCheckThatCannotWriteItsFilesReportsIt) {
    auto layout = Fed(GxLayout::GetDefaultNetLayout(grid, false));
    QelAssertionCapture capture;
    // The folder does not exist, so neither of the two files can be written.
    layout->Test(TempPath("no-such-folder/reload"));
    // Both reports come from GxLayout, and none is the report for two differing texts, since the
    // texts were never compared.
    ASSERT_EQ(capture.Reports().size(), 2u) << "one report per file";
    for (const auto& report : capture.Reports()) {
        EXPECT_EQ(report.first, "lib/diredoz/src/layout/GxLayout");
        EXPECT_NE(report.second, 1110) << "the texts themselves agree";
    }
}

// The checked-in texts of a small layout: a format change must show up here.
TEST_F(Archive, TextsMatchTheCheckedInFixtures) {
    // The fixture folder is found from this source file's own path: its folder, then
    // ../data/diredoz/, so tests/diredoz/X.cpp leads to tests/data/diredoz/.
    const std::string data =
        std::string(__FILE__).substr(0, std::string(__FILE__).rfind('/')) + "/../data/diredoz/";
    auto layout = Fed(GxLayout::GetDefaultNetLayout(grid, false));
    // A collapsed net, a top-instance array and a hidden pin on each axis give the fixtures
    // content in every part of both texts.
    layout->GetHorizontalFields()->at(0)->GetFilter()->SetCollapsed(":n1", true);
    layout->GetInstanceFields("U1");
    layout->HideLeftPins(Set({"U1:a"}));
    layout->HideTopPins(Set({"U2:c"}));

    const std::string text = layout->ToXML();
    const std::string hidden = layout->GetFilterXML();
    EXPECT_EQ(text, ReadFile(data + "net-layout.xml"));
    EXPECT_EQ(hidden, ReadFile(data + "net-hidden-pins.xml"));
    // The hidden-pin text passes its own check unchanged, as the layout text does.
    EXPECT_EQ(CheckFilterText(hidden), hidden);
}

// Older texts, made from current ones by turning back the versions and adding the elements
// that the older versions held.
TEST_F(Archive, FieldsOfVersionOneDropTheirStoredName) {
    auto layout = Fed(GxLayout::GetDefaultNetLayout(grid, false));
    const std::string current = layout->ToXML();
    // Turns the version of the class-5 objects back from 2 to 1; only the first declaration of a
    // class carries its version.
    std::string old =
        ReplaceFirst(current, "<base class_id=\"5\" tracking_level=\"1\" version=\"2\"",
                     "<base class_id=\"5\" tracking_level=\"1\" version=\"1\"");
    // Version-one fields stored a name before their instance element; the reader drops it, so the
    // fields read as "Net" and "Slice", not "Stored".
    old = Replace(old, "<instance>", "<name>Stored</name><instance>");

    const auto copy = GxLayout::FromXML(grid, old);
    EXPECT_EQ(KindsOf(copy->GetHorizontalFields()), (Kinds{GxField::Net, GxField::Slice}));
    EXPECT_EQ(copy->GetHorizontalFields()->at(0)->GetName(), "Net");
    EXPECT_EQ(copy->GetHorizontalFields()->at(1)->GetName(), "Slice");
    // Writing the old text's copy gives the current text, so nothing of the older form survives.
    EXPECT_EQ(copy->ToXML(), current);
}

TEST_F(Archive, FiltersOfVersionZeroReadTheirSortDirection) {
    auto layout = GxLayout::GetDefaultInstanceLayout(grid, false);
    // A collapsed value on the second field proves the filter part still reads after the older
    // elements are put back.
    layout->GetHorizontalFields()->at(1)->GetFilter()->SetCollapsed(":U1:a", true);
    const std::string current = layout->ToXML();
    // GxFilter's version (class 9) back to 0 with a sort direction; the instance filter's
    // version back to 0 with its instance name after the filter part.
    std::string old =
        ReplaceFirst(current, "<base class_id=\"9\" tracking_level=\"0\" version=\"1\"",
                     "<base class_id=\"9\" tracking_level=\"0\" version=\"0\"");
    // Version-zero filters held a sort element before the collapsed values; since the replacement
    // ends with the searched text, Replace must skip past each insertion.
    old = Replace(old, "<collapsed", "<sort>0</sort><collapsed");
    // The class-8 pointer is the instance filter; its version and the instance name it held are
    // changed separately from GxFilter's.
    const std::size_t instanceFilter = old.find("<px class_id=\"8\" tracking_level=\"1\"");
    ASSERT_NE(instanceFilter, std::string::npos);
    // 11 is the length of version="1", so exactly that attribute is rewritten after the instance
    // filter's start.
    old.replace(old.find("version=\"1\"", instanceFilter), 11, "version=\"0\"");
    // The instance name goes right after the closing base element, 7 characters long; a name of U9
    // is read and then dropped.
    old.insert(old.find("</base>", instanceFilter) + 7, "<InstName>U9</InstName>");

    const auto copy = GxLayout::FromXML(grid, old);
    ASSERT_EQ(KindsOf(copy->GetHorizontalFields()),
              (Kinds{GxField::Instance, GxField::Port, GxField::Slice}));
    for (const auto& field : *copy->GetHorizontalFields()) {
        // A stored sort direction of 0 reads as not ascending on every field.
        EXPECT_FALSE(field->GetFilter()->IsSortAscending()) << field->GetName();
    }
    EXPECT_EQ(copy->GetHorizontalFields()->at(1)->GetFilter()->GetCollapsed(),
              (std::set<std::string>{":U1:a"}));
    // The copy writes the current form, without the sort elements or the instance name.
    EXPECT_EQ(copy->ToXML(), current);
}

TEST_F(Archive, LayoutsOfVersionOneMoveTheNetFieldOfAnOldNetRowFirst) {
    // Short local names keep the case table to one line per case.
    const auto Instance = GxField::Instance, Net = GxField::Net, Port = GxField::Port,
               Slice = GxField::Slice, DrcType = GxField::DrcType;
    const struct {
        Kinds stored;
        const char* version;
        Kinds read;
        Reports reports;
    } cases[] = {
        {{Port, Net, Instance}, "1", {Net, Port, Instance}, {}},
        {{DrcType, Slice, Net}, "1", {Net, DrcType, Slice}, {}},
        {{Net, Slice}, "1", {Net, Slice}, {}},                    // already a net row
        {{Instance, Net, Port}, "1", {Instance, Net, Port}, {}},  // Instance first: no net row
        {{Port, Net, Instance}, "2", {Port, Net, Instance}, {}},  // current texts are as written
        {{Port, Net}, "0", {Port, Net}, {{"lib/diredoz/ifc/layout/GxLayout", 61}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << ", " << c.stored.size()
                                        << " fields starting with " << c.stored[0]);
        auto layout = std::make_shared<GxLayout>("old", grid);
        for (auto type : c.stored) {
            layout->AddHorzField(MakeField(type, GxField::Horizontal, layout));
        }
        // The class-1 pointer carries the layout's own version; rewriting it makes the layout read
        // as an older one while the fields stay current.
        const std::string text = ReplaceFirst(
            layout->ToXML(), "<px class_id=\"1\" tracking_level=\"1\" version=\"2\"",
            std::string("<px class_id=\"1\" tracking_level=\"1\" version=\"") + c.version + "\"");
        QelAssertionCapture capture;
        const auto copy = GxLayout::FromXML(grid, text);
        EXPECT_EQ(KindsOf(copy->GetHorizontalFields()), c.read);
        // Moving the Net field first keeps the stored orders of the array, so orders match the
        // source field for field.
        EXPECT_EQ(OrdersOf(copy->GetHorizontalFields()), OrdersOf(layout->GetHorizontalFields()));
        EXPECT_EQ(capture.Reports(), c.reports);
    }
}

// Broken texts ----------------------------------------------------------------------------

struct BrokenText {
    const char* title;
    std::string text;
    // Only a part is matched, so the full wording can carry more detail without breaking the
    // cases.
    const char* message;  // a part of the error's message
};

TEST_F(Archive, BrokenLayoutTextsAreRefusedWithAClearMessage) {
    auto layout = Fed(GxLayout::GetDefaultNetLayout(grid, false));
    layout->GetInstanceFields("U1");
    const std::string good = layout->ToXML();
    // The unbroken text must read, so each failure below comes from its single change.
    ASSERT_NO_THROW(GxLayout::FromXML(grid, good));

    // Two hundred nested pointer elements are well-formed XML but nest deeper than the checker
    // allows.
    std::string deep = "<layout>";
    for (int i = 0; i < 200; ++i) {
        deep += "<px>";
    }
    for (int i = 0; i < 200; ++i) {
        deep += "</px>";
    }
    deep += "</layout>";
    // Each case breaks one thing in a valid text and names a part of the message it must produce.
    const BrokenText cases[] = {
        {"empty", "", "it is empty"},
        {"truncated", good.substr(0, good.size() / 2), "not well-formed XML"},
        {"binary garbage", std::string("\x89PNG\r\n\x1a\n\xff\xfe<\x01>", 13),
         "not well-formed XML"},
        {"zero byte", ReplaceFirst(good, "<name>Net", std::string("<name>N\0et", 10)), "zero byte"},
        {"another text",
         ReplaceFirst(ReplaceFirst(good, "<layout", "<filter"), "</layout>", "</filter>"),
         "top element is \"filter\""},
        {"two top elements", good + good, "more than one top element"},
        {"wrong element",
         Replace(Replace(good, "<HorzFields", "<Horizontal"), "</HorzFields>", "</Horizontal>"),
         "has \"Horizontal\" where \"HorzFields\" belongs"},
        {"missing element", ReplaceFirst(good, "<name>Net</name>", ""), "where \"name\" belongs"},
        {"mismatched closing tag", ReplaceFirst(good, "</HorzFields>", "</HorzFieldsAndMore>"),
         "not well-formed XML"},
        {"unknown class key", ReplaceFirst(good, "GxNetField", "GxNetworkField"),
         "names the class \"GxNetworkField\""},
        {"class number out of range",
         ReplaceFirst(good, "<px class_id=\"6\" class_name", "<px class_id=\"600\" class_name"),
         "class number 600 out of sequence"},
        {"class number too large", ReplaceFirst(good, "class_id=\"6\"", "class_id=\"99999999999\""),
         "not a number"},
        {"class reference forward",
         ReplaceFirst(good, "class_id_reference=\"3\"", "class_id_reference=\"30\""),
         "refers to class 30"},
        {"class of another kind",
         ReplaceFirst(good, "class_id_reference=\"3\"", "class_id_reference=\"1\""),
         "holds GxLayout where vector<field> belongs"},
        {"object reference forward",
         ReferTo(good, "class_name=\"GxNetField\"", "object_id_reference=\"_40\""),
         "refers to object _40"},
        {"object reference to another class",
         ReferTo(good, "<px class_id_reference=\"3\"", "object_id_reference=\"_0\""),
         "refers to object _0, which is not an earlier vector<field>"},
        {"object of another class", ReplaceFirst(good, "object_id=\"_2\"", "object_id=\"_0\""),
         "object number _2"},
        {"huge count", ReplaceFirst(good, "<count>2</count>", "<count>4000000000</count>"),
         "not a count"},
        {"count larger than the items", ReplaceFirst(good, "<count>2</count>", "<count>3</count>"),
         "counts 3 items but holds 2"},
        {"negative count", ReplaceFirst(good, "<count>2</count>", "<count>-1</count>"),
         "not a count"},
        {"version too new",
         ReplaceFirst(good, "version=\"2\" object_id=\"_0\"", "version=\"3\" object_id=\"_0\""),
         "version that cannot be read"},
        {"kind other than the class", ReplaceFirst(good, "<type>1</type>", "<type>3</type>"),
         "kind other than that of GxNetField"},
        {"no such position", ReplaceFirst(good, "<pos>2</pos>", "<pos>9</pos>"), "position 9"},
        {"order not a number", ReplaceFirst(good, "<order>0</order>", "<order>first</order>"),
         "not an integer"},
        {"unexpected attribute", ReplaceFirst(good, "<name>", "<name lang=\"en\">"),
         "has attributes"},
        {"element inside a value", ReplaceFirst(good, "<name>Net</name>", "<name><b/></name>"),
         "holds an element where a value belongs"},
        {"text between elements", ReplaceFirst(good, "<name>", "junk<name>"),
         "holds text where only elements belong"},
        {"empty layout pointer",
         "<layout class_id=\"0\" tracking_level=\"0\" version=\"1\"><px class_id=\"-1\"></px>"
         "</layout>",
         "holds no layout"},
        {"deep nesting", deep, "deeper than"},
        {"instance named twice", ReplaceFirst(good, "<first>U1</first>", "<first></first>"),
         "names an instance a second time"},
    };
    // Every case must throw a GxArchiveError whose message starts with the layout prefix and holds
    // the case's fragment; a read that succeeds is a failure.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        try {
            GxLayout::FromXML(grid, c.text);
            ADD_FAILURE() << "read without error";
        } catch (const GxArchiveError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("the layout text is not valid: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
    }
}

TEST_F(Archive, APointerMayReferToAnEarlierObjectOfItsClass) {
    // Written by hand: the second top array refers to the horizontal array (object _1).
    auto layout = Fed(GxLayout::GetDefaultNetLayout(grid, false));
    layout->GetInstanceFields("U1");
    const std::string good = layout->ToXML();
    // The second top array, the one for U1, starts at the first class-3 pointer after the U1 key;
    // its end is the pointer's closing tag after its last item, plus the 5 characters of that tag.
    const std::size_t start = good.find("<px class_id_reference=\"3\"", good.find("<first>U1"));
    const std::size_t end = good.find("</px>", good.find("</item>", start)) + 5;
    ASSERT_NE(start, std::string::npos);
    std::string text = good;
    // The whole array becomes a reference to object _1, the horizontal array written earlier with
    // the same class.
    text.replace(start, end - start,
                 "<px class_id_reference=\"3\" object_id_reference=\"_1\"></px>");
    // A reference to an earlier object of the same class passes the check unchanged.
    EXPECT_EQ(CheckLayoutText(text), text);
    const auto copy = GxLayout::FromXML(grid, text);
    // The copy writes the default array for U1 again, so its text is the original one.
    EXPECT_EQ(copy->ToXML(), good) << "the top array is the default one again";
}

TEST_F(Archive, ABrokenHiddenPinTextChangesNothing) {
    auto source = Fed(GxLayout::GetDefaultInstanceLayout(grid, false));
    source->HideLeftPins(Set({"U1:a"}));
    source->HideTopPins(Set({"U2:b"}));
    const std::string good = source->GetFilterXML();
    // Checks the hidden-pin text names pins by qualified name before the cases edit it.
    ASSERT_NE(good.find("<pin>U1:a</pin>"), std::string::npos);

    const BrokenText cases[] = {
        {"empty", "", "it is empty"},
        {"truncated", good.substr(0, good.size() - 20), "not well-formed XML"},
        {"a layout text", source->ToXML(), "top element is \"layout\""},
        // The left pins are well written; the top part is not, so the left ones stay shown.
        {"top class number out of range",
         ReplaceFirst(good, "<px class_id_reference=\"2\"", "<px class_id=\"7\""),
         "class number 7 out of sequence"},
        {"size larger than the pins", ReplaceFirst(good, "<size>1</size>", "<size>1000000</size>"),
         "counts 1000000 pins but holds 1"},
        {"pin with an element", ReplaceFirst(good, "<pin>U1:a</pin>", "<pin><x/></pin>"),
         "holds an element where a value belongs"},
        {"missing top", Replace(Replace(good, "<top>", "<bottom>"), "</top>", "</bottom>"),
         "has \"bottom\" where \"top\" belongs"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // Each case starts from a layout with its own hidden pin, so any change made by a failed
        // application would show in the names.
        auto layout = Fed(GxLayout::GetDefaultInstanceLayout(grid, false));
        layout->HideTopPins(Set({"U2:c"}));
        const std::string left = Names(*layout->GetLeftPins());
        const std::string top = Names(*layout->GetTopPins());
        // The global name map is emptied and given a marker entry, so a failed application that
        // refilled the map would be seen by its size.
        auto map = GxPinNameMap::GetMap();
        map->clear();
        (*map)["marker"] = nullptr;
        try {
            layout->HideUsingFilter(c.text);
            ADD_FAILURE() << "applied without error";
        } catch (const GxArchiveError& error) {
            const std::string message = error.what();
            EXPECT_EQ(message.rfind("the hidden-pin text is not valid: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        // A text refused anywhere, even in its top part after a valid left part, leaves both axes
        // as they were.
        EXPECT_EQ(Names(*layout->GetLeftPins()), left);
        EXPECT_EQ(Names(*layout->GetTopPins()), top);
        EXPECT_EQ(map->size(), 1u) << "the name map is not refilled";
    }
}

// Hidden pins -----------------------------------------------------------------------------

TEST_F(Archive, HiddenPinsAreHiddenAgainOnARestoredLayout) {
    auto source = Fed(GxLayout::GetDefaultInstanceLayout(grid, false));
    source->HideLeftPins(Set({"U1:a", "U2:c"}));
    source->HideTopPins(Set({"U2:b"}));
    const std::string hidden = source->GetFilterXML();
    // The hidden-pin text begins with a filter element as class 0, the counterpart of the layout
    // element.
    EXPECT_EQ(hidden.rfind("<filter class_id=\"0\"", 0), 0u);

    // A restored layout has no pins, so it must be fed before hiding pins by name.
    auto copy = Fed(GxLayout::FromXML(grid, source->ToXML()));
    QelAssertionCapture capture;
    // Applying the text hides by qualified name the same pins on each axis as the source has
    // hidden.
    copy->HideUsingFilter(hidden);
    EXPECT_EQ(Names(*copy->GetLeftPins()), Names(*source->GetLeftPins()));
    EXPECT_EQ(Names(*copy->GetTopPins()), Names(*source->GetTopPins()));
    EXPECT_EQ(capture.Reports(), Reports{});

    // The name map holds exactly the layout's enabled pins (not the constant ones here).
    std::set<std::string> names;
    for (const auto& entry : *GxPinNameMap::GetMap()) {
        // Each entry's key is the qualified name of its pin.
        EXPECT_EQ(entry.second->GetQualifiedName(false), entry.first);
        names.insert(entry.first);
    }
    std::set<std::string> enabled;
    const auto enabledPins = copy->GetEnabledPins();
    for (const auto& pin : *enabledPins) {
        enabled.insert(pin->GetQualifiedName(false));
    }
    EXPECT_EQ(names, enabled);
    // The power pin is among the constant pins, which the map leaves out here.
    EXPECT_EQ(names.count("VCC:Y"), 0u);
}

TEST_F(Archive, EnabledPinsMissingFromAnAxisAreWrittenAsHidden) {
    auto layout = GxLayout::GetDefaultInstanceLayout(grid, false);
    // Only the left axis is fed, so every enabled pin is missing from the top.
    layout->AddLeftPins(layout->RemoveConstPins(grid->GetEnabledPins()));
    const std::string text = layout->GetFilterXML();
    const std::size_t top = text.find("<top>");
    ASSERT_NE(top, std::string::npos);
    EXPECT_NE(text.find("<size>0</size>"), std::string::npos);
    // The left set is written first and empty; the set after the top element counts every enabled
    // pin of the layout.
    EXPECT_LT(text.find("<size>0</size>"), top) << "nothing hidden on the left";
    const std::size_t enabled = layout->GetEnabledPins()->size();
    EXPECT_NE(text.find("<size>" + std::to_string(enabled) + "</size>", top), std::string::npos);
}

TEST_F(Archive, NamesThatNoLongerResolveAreSkipped) {
    auto source = Fed(GxLayout::GetDefaultInstanceLayout(grid, false));
    source->HideLeftPins(Set({"U1:a", "U2:b"}));
    const std::string hidden = source->GetFilterXML();

    // After the rename and the event processing the model knows the pin only as U1:renamed, so the
    // stored name U1:a resolves to nothing.
    d.model->RenamePin(d.Pin("U1", "a"), "renamed");
    grid->ProcessAllEvents();
    auto copy = Fed(GxLayout::FromXML(grid, source->ToXML()));
    QelAssertionCapture capture;
    copy->HideUsingFilter(hidden);
    // The stale name is skipped without a report while the other name in the same set is still
    // hidden.
    EXPECT_EQ(Names(*copy->GetLeftPins()).find("U2:b"), std::string::npos);
    EXPECT_NE(Names(*copy->GetLeftPins()).find("U1:renamed"), std::string::npos);
    EXPECT_EQ(capture.Reports(), Reports{});
}

TEST_F(Archive, ConstantPinsAreHiddenUnlessTheRowsGroupByNet) {
    // Two empty sets still hide the constant pins where the rows do not group by net.
    const std::string nothing = Fed(GxLayout::GetDefaultNetLayout(grid, false))->GetFilterXML();
    ASSERT_EQ(nothing.find("<pin>"), std::string::npos);
    // The enabled pins minus the constant ones, to compare with what instance rows keep.
    const auto withoutConstants = std::make_shared<GxPinSet>(*grid->GetEnabledPins());
    const auto constants = grid->GetConstPins();
    for (const auto& pin : *constants) {
        withoutConstants->Remove(pin);
    }
    for (const bool net : {false, true}) {
        SCOPED_TRACE(net ? "net rows" : "instance rows");
        auto layout = net ? GxLayout::GetDefaultNetLayout(grid, false)
                          : GxLayout::GetDefaultInstanceLayout(grid, false);
        layout->AddLeftPins(grid->GetEnabledPins());
        layout->AddTopPins(grid->GetEnabledPins());
        // The same empty text keeps all pins on net rows, where the constants group under their
        // nets, and hides the constants on instance rows.
        layout->HideUsingFilter(nothing);
        const std::string all = Names(*grid->GetEnabledPins());
        const std::string unless = Names(*withoutConstants);
        ASSERT_NE(all, unless);
        EXPECT_EQ(Names(*layout->GetLeftPins()), net ? all : unless);
        EXPECT_EQ(Names(*layout->GetTopPins()), net ? all : unless);
    }
}

// Two pins with one qualified name cannot both be found by name; the map keeps the one later in
// the set's order.
TEST(PinNameMap, PinsOfOneNameResolveToTheLaterInSetOrder) {
    // Pins without a design pin all have the qualified name ":".
    std::vector<std::shared_ptr<GxPin>> pins;
    for (int i = 0; i < 5; ++i) {
        pins.push_back(std::make_shared<GxPin>());
    }
    const GxPinSet set(pins.begin(), pins.end());
    // The last item of the set's own order is the pin the name must resolve to, whatever order the
    // pins were made in.
    const std::shared_ptr<GxPin> later = *set.Items().rbegin();
    const std::shared_ptr<GxPin> other = std::make_shared<GxPin>();
    using Pins = std::vector<std::shared_ptr<GxPin>>;
    auto map = GxPinNameMap::GetMap();
    // Runs twice: once resolving right after filling, once reading the size first, to show filling
    // alone already builds the map.
    for (const bool built : {false, true}) {
        SCOPED_TRACE(built ? "looked at before resolving" : "resolved first");
        (*map)["stale"] = other;
        // Neither the order of the range nor an empty pointer matters.
        Pins range(pins.rbegin(), pins.rend());
        // The range is reversed and holds a null pointer, which Fill skips.
        range.insert(range.begin() + 2, nullptr);
        map->Fill(range.begin(), range.end());
        if (built) {
            EXPECT_EQ(map->size(), 1u);
        }
        // The entry put in before filling is gone, so its name resolves to null, while both
        // lookups of ":" give the later pin.
        EXPECT_EQ(map->Resolve({":", "stale", ":"}), (Pins{later, nullptr, later}));
        ASSERT_EQ(map->size(), 1u) << "a refill replaces the content";
        EXPECT_EQ(map->begin()->first, ":");
        EXPECT_EQ(map->begin()->second, later);
    }
    // The map is shared by all tests, so it is emptied to keep these pins out of later ones.
    map->clear();
}

// Copies and diagnostics ------------------------------------------------------------------

TEST_F(Archive, ACloneCopiesTheArraysFieldByFieldAndNothingElse) {
    const auto source = Edited();
    const auto clone = source->Clone();
    // The name is copied but not the model.
    EXPECT_EQ(clone->GetName(), source->GetName());
    EXPECT_FALSE(clone->HasModel());
    for (auto pos : {GxField::Parking, GxField::Horizontal}) {
        const auto mine = clone->GetFieldBasedArray(pos);
        const auto theirs = source->GetFieldBasedArray(pos);
        EXPECT_EQ(KindsOf(mine), KindsOf(theirs));
        EXPECT_EQ(OrdersOf(mine), OrdersOf(theirs));
        for (std::size_t i = 0; i < mine->size(); ++i) {
            // Fields and their filters are new objects, so editing the clone leaves the source
            // unchanged.
            EXPECT_NE(mine->at(i), theirs->at(i));
            EXPECT_NE(mine->at(i)->GetFilter(), theirs->at(i)->GetFilter());
        }
    }
    for (const auto& field : *clone->GetHorizontalFields()) {
        // Each horizontal field's parent is the parked field of the same kind in the clone, not in
        // the source.
        EXPECT_EQ(field->GetParent(),
                  GxLayout::GetFieldByType(field->GetType(), clone->GetParkingFields()));
    }
    // Pins and top-instance arrays are not copied.
    EXPECT_TRUE(clone->GetLeftPins()->empty());
    EXPECT_TRUE(clone->GetTopPins()->empty());
    EXPECT_TRUE(clone->GetTopInstanceFieldMap()->empty());
}

TEST_F(Archive, AssigningKeepsTheTargetsPinsAndModel) {
    // The source has no model, which shows that assignment keeps the target's model.
    const auto source = GxLayout::GetDefaultNetLayout(nullptr, true);
    auto target = Edited();
    const std::string left = Names(*target->GetLeftPins());
    *target = *source;
    // Assignment takes the name and fields of the source while keeping the target's pins, model
    // and three top-instance arrays.
    EXPECT_EQ(target->GetName(), "Net");
    EXPECT_EQ(KindsOf(target->GetHorizontalFields()),
              (Kinds{GxField::DrcType, GxField::Net, GxField::Slice}));
    EXPECT_EQ(Names(*target->GetLeftPins()), left);
    EXPECT_EQ(target->GetDiRedoz(), grid);
    EXPECT_EQ(target->GetTopInstanceFieldMap()->size(), 3u);

    *target = *target;
    // Assigning a layout to itself keeps its three fields.
    EXPECT_EQ(target->GetHorizontalFields()->size(), 3u) << "assigning to itself keeps all";
}

TEST_F(Archive, ACopyOfARestoredLayoutBehavesLikeItsSource) {
    // A layout with only a horizontal Net field, whose parked fields are not yet made.
    auto unparked = std::make_shared<GxLayout>("u", grid);
    unparked->AddHorzField(MakeField(GxField::Net, GxField::Horizontal, unparked));
    // Both a layout read from text and a Duplicate reach Clone without parked fields.
    for (const auto& source : {GxLayout::FromXML(grid, unparked->ToXML()), unparked->Duplicate()}) {
        // Neither has made its parked fields yet.
        QelAssertionCapture capture;
        const auto clone = source->Clone();
        // Cloning such a layout raises no report.
        EXPECT_TRUE(capture.Reports().empty());
        EXPECT_EQ(clone->ToXML(), source->ToXML());
        EXPECT_EQ(KindsOf(clone->GetHorizontalFields()), (Kinds{GxField::Net}));
        for (GxField::FieldType type : {GxField::Instance, GxField::Slice, GxField::Direction}) {
            EXPECT_EQ(clone->CanAddField(type, clone->GetHorizontalFields(), -1),
                      source->CanAddField(type, source->GetHorizontalFields(), -1));
            // The clone accepts the same kinds as its source, and accepts each of these three.
            EXPECT_TRUE(clone->CanAddField(type, clone->GetHorizontalFields(), -1));
        }
        EXPECT_EQ(clone->GetParkingFields()->size(), source->GetParkingFields()->size());
    }
}

TEST_F(Archive, ADuplicateIsTheRestoredTextBoundToTheSameModel) {
    const auto source = Edited();
    // A duplicate is a new layout read from the source's text and bound to the same model, so it
    // has no pins but keeps the top-instance arrays.
    const auto copy = source->Duplicate();
    EXPECT_NE(copy, source);
    EXPECT_EQ(copy->GetDiRedoz(), grid);
    EXPECT_EQ(copy->ToXML(), source->ToXML());
    EXPECT_TRUE(copy->GetLeftPins()->empty());
    EXPECT_EQ(copy->GetTopInstanceFieldMap()->size(), 3u);
}

TEST_F(Archive, DumpPrintsNothingAndSaveAndLoadTouchNoFile) {
    auto layout = Edited();
    // The debug category is switched on, yet Dump still prints nothing.
    SysEnableDebugCategory("DIREDOZ", true);
    {
        SysPrintCapture capture;
        layout->Dump();
        layout->Dump("title");
        EXPECT_EQ(capture.Text(), "");
    }
    SysEnableDebugCategory("DIREDOZ", false);
    const std::string path = TempPath("never-written.xml");
    // Any file left by an earlier run is removed, so its absence afterwards shows Save wrote
    // nothing.
    std::remove(path.c_str());
    // Save returns false and writes no file, and Load of the missing file returns null.
    EXPECT_FALSE(layout->Save(path));
    EXPECT_FALSE(std::ifstream(path).good());
    EXPECT_EQ(GxLayout::Load(path), nullptr);
}

// Properties ------------------------------------------------------------------------------

/// Values with the characters a text must escape or keep as they are.
rc::Gen<std::string> Value() {
    // Letters, a digit, whitespace, XML special characters, separators, a control character and
    // two non-ASCII bytes, so generated values exercise escaping and bytes that must pass
    // unchanged.
    return rc::gen::container<std::string>(rc::gen::element('a', 'Z', '0', ' ', '\t', '\n', '\r',
                                                            '<', '>', '&', '"', '\'', ':', '[', ']',
                                                            '\x01', '\xc3', '\xa9'));
}

RC_GTEST_FIXTURE_PROP(Archive, SavedLayoutsReadBackTheSame, ()) {
    // The name is either empty or not, since the empty name is written differently.
    auto layout = std::make_shared<GxLayout>(*rc::gen::arbitrary<bool>() ? "" : "name", grid);
    // Kinds are unique and added directly, so any order of the supported kinds is tried, including
    // Net first.
    const auto kinds = *rc::gen::unique<std::vector<GxField::FieldType>>(rc::gen::element(
        GxField::Net, GxField::Instance, GxField::Port, GxField::Direction, GxField::Bus,
        GxField::Slice, GxField::DrcIcon, GxField::DrcType, GxField::DrcOrder));
    for (auto type : kinds) {
        layout->AddHorzField(MakeField(type, GxField::Horizontal, layout));
        // Each field gets any number of collapsed values drawn from the generator above,
        // duplicates included.
        for (const auto& value : *rc::gen::container<std::vector<std::string>>(Value())) {
            layout->GetHorizontalFields()->back()->GetFilter()->SetCollapsed(value, true);
        }
    }
    // Top-instance arrays for any generated names, the empty name included.
    for (const auto& instance : *rc::gen::container<std::vector<std::string>>(Value())) {
        layout->GetInstanceFields(instance);
    }
    const std::string text = layout->ToXML();
    // Every generated text passes the check unchanged and reads back to the same text.
    RC_ASSERT(CheckLayoutText(text) == text);
    const auto copy = GxLayout::FromXML(grid, text);
    RC_ASSERT(copy->ToXML() == text);
}

RC_GTEST_FIXTURE_PROP(Archive, HiddenPinsAreRestoredTheSame, ()) {
    auto source = Fed(GxLayout::GetDefaultInstanceLayout(grid, false));
    const auto enabled = source->GetEnabledPins();
    const std::vector<std::shared_ptr<GxPin>> pins(enabled->begin(), enabled->end());
    for (const bool left : {true, false}) {
        auto hide = std::make_shared<GxPinSet>();
        // Indices are drawn from zero up to but excluding the pin count, so each is a valid pin;
        // repeats just hide one pin once.
        for (const auto index : *rc::gen::container<std::vector<std::size_t>>(
                 rc::gen::inRange<std::size_t>(0, pins.size()))) {
            hide->insert(pins[index]);
        }
        // Left and top each get their own random set of hidden pins.
        left ? source->HideLeftPins(hide) : source->HideTopPins(hide);
    }
    // The restored layout is fed and the hidden-pin text applied, as an editor would reopen a
    // saved layout.
    auto copy = Fed(GxLayout::FromXML(grid, source->ToXML()));
    copy->HideUsingFilter(source->GetFilterXML());
    // Both axes must show the same pins as the source, by name.
    RC_ASSERT(Names(*copy->GetLeftPins()) == Names(*source->GetLeftPins()));
    RC_ASSERT(Names(*copy->GetTopPins()) == Names(*source->GetTopPins()));
}

}  // namespace
