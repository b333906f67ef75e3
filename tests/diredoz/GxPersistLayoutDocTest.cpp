// The layout document: what a written document holds, and the layout rebuilt from a read one.
#include "layout/GxPersistLayoutDoc.h"

#include "layout/GxFieldKinds.h"
#include "layout/GxLayout.h"

#include "QelAssert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace Diredoz;
using Reports = std::vector<QelAssertionCapture::Report>;

// Every test builds its file under gtest's temporary directory with a shared prefix. Reusing a
// name, as the "small.xml" loop does, overwrites the earlier file.
std::string TempPath(const std::string& name) {
    return testing::TempDir() + "/layout-doc-" + name;
}

/// A field element as "type/order/position", with its attributes in the order written.
std::string FieldText(const PersistXMLAtom& atom) {
    // Joins every attribute as key=value with one space between pairs, in the order the atom lists
    // them, so the comparison also checks attribute order. For example, type 1, order 0, position
    // 1 gives "type=1 order=0 position=1". An atom without attributes gives an empty string.
    std::string text;
    for (const auto& attribute : atom.getAttributes()) {
        text += (text.empty() ? "" : " ") + attribute.first + "=" + attribute.second;
    }
    return text;
}

// Renders each field in the same "type=… order=… position=…" form, keeping the array's order, so a
// read layout can be compared with the written one field by field.
std::vector<std::string> Fields(const GxFieldArray& array) {
    std::vector<std::string> texts;
    for (const auto& field : *array) {
        texts.push_back("type=" + std::to_string(field->GetType()) +
                        " order=" + std::to_string(field->GetOrder()) +
                        " position=" + std::to_string(field->GetPos()));
    }
    return texts;
}

/// A layout with three parked fields and two horizontal ones.
std::shared_ptr<GxLayout> SmallLayout(const std::string& name) {
    auto layout = std::make_shared<GxLayout>(name, nullptr);
    // The parking array is reached through a pointer-like handle. Erasing through it edits the
    // layout's own parking list, not a copy; the first test relies on exactly three parked fields
    // remaining.
    const GxFieldArray& parking = layout->GetParkingFields();
    parking->erase(parking->begin() + 3, parking->end());  // Net, Instance, DrcIcon
    // AddHorzField appends, so the horizontal list comes out in this order with orders 0 and 1, as
    // the first test's expected text shows.
    layout->AddHorzField(MakeField(GxField::Net, GxField::Horizontal, layout));
    layout->AddHorzField(MakeField(GxField::DrcIcon, GxField::Horizontal, layout));
    return layout;
}

TEST(LayoutDocument, HoldsTheNameAndEveryParkedThenHorizontalField) {
    // Runs once with an empty name to show that an empty name is still written as a present
    // attribute rather than left out.
    for (const std::string name : {"Mine", ""}) {
        SCOPED_TRACE("name \"" + name + "\"");
        const auto layout = SmallLayout(name);
        const std::string path = TempPath("small.xml");
        GxPersistLayoutDoc document;
        document.Write(layout, path);
        // Write keeps no objects once it returns, so the same document can be written again.
        EXPECT_TRUE(document.getObjects().empty());

        // Reads the file with a plain collection, separate from the layout document, so the checks
        // see the XML exactly as it was written.
        PersistCollection read("check");
        read.readObjects(path);
        EXPECT_EQ(read.getReadRootTag(), "gxLayoutDoc");
        ASSERT_EQ(read.getReadAtoms().size(), 1u);
        const auto& object = *read.getReadAtoms()[0];
        EXPECT_EQ(object.getTag(), "layout");
        // The "absent" start value tells a missing attribute (findAttribute false, value
        // untouched) from one written as empty.
        std::string written = "absent";
        EXPECT_TRUE(object.findAttribute("name", written));
        EXPECT_EQ(written, name);

        std::vector<std::string> fields;
        // Each field element must carry exactly one gxFilter child, and that child must have no
        // attributes and no children of its own.
        for (const auto& child : object.getChildAtoms()) {
            EXPECT_EQ(child->getTag(), "gxField");
            fields.push_back(FieldText(*child));
            ASSERT_EQ(child->getChildAtoms().size(), 1u);
            EXPECT_EQ(child->getChildAtoms()[0]->getTag(), "gxFilter");
            EXPECT_TRUE(child->getChildAtoms()[0]->getAttributes().empty());
            EXPECT_TRUE(child->getChildAtoms()[0]->getChildAtoms().empty());
        }
        // Parked fields come first with position 1 and orders 0, 1, 2. The horizontal ones follow
        // with position 2, and their order restarts at 0 because order counts within each list.
        EXPECT_EQ(fields, (std::vector<std::string>{
                              "type=1 order=0 position=1", "type=2 order=1 position=1",
                              "type=13 order=2 position=1", "type=1 order=0 position=2",
                              "type=13 order=1 position=2"}));
    }
}

TEST(LayoutDocument, WritingTwiceWritesOneLayoutEachTime) {
    GxPersistLayoutDoc document;
    const std::string path = TempPath("twice.xml");
    // The second write to the same path replaces the file. The document does not carry the first
    // layout over, so only one layout element is read back.
    document.Write(SmallLayout("first"), path);
    document.Write(SmallLayout("second"), path);
    PersistCollection read("check");
    read.readObjects(path);
    ASSERT_EQ(read.getReadAtoms().size(), 1u);

    // A failed write leaves the document empty too.
    EXPECT_THROW(document.Write(SmallLayout("lost"), TempPath("no-folder/x.xml")), PersistError);
    EXPECT_TRUE(document.getObjects().empty());

    // A null layout is not written. It raises one assertion report, caught here, instead of
    // throwing.
    QelAssertionCapture capture;
    document.Write(nullptr, path);
    EXPECT_EQ(capture.Reports().size(), 1u);
}

TEST(LayoutDocument, ReadingRebuildsTheLayout) {
    // The default instance layout gives a fuller field set than SmallLayout to round-trip.
    const auto layout = GxLayout::GetDefaultInstanceLayout(nullptr, true);
    const std::string path = TempPath("instance.xml");
    GxPersistLayoutDoc document;
    document.Write(layout, path);

    const auto read = document.Read(path);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->GetName(), "I2I");
    // The parked and horizontal lists must match the written layout in type, order and position,
    // field for field and in the same order.
    EXPECT_EQ(Fields(read->GetParkingFields()), Fields(layout->GetParkingFields()));
    EXPECT_EQ(Fields(read->GetHorizontalFields()), Fields(layout->GetHorizontalFields()));
    // Rebuilt horizontal fields point back to the new layout. Each one's parent is the parked
    // field of the same type; the non-null check keeps two nulls from passing as a match.
    for (const auto& field : *read->GetHorizontalFields()) {
        EXPECT_EQ(field->GetLayout(), read);
        EXPECT_EQ(field->GetParent(),
                  GxLayout::GetFieldByType(field->GetType(), read->GetParkingFields()));
        EXPECT_NE(field->GetParent(), nullptr);
    }
    for (const auto& field : *read->GetParkingFields()) {
        EXPECT_EQ(field->GetLayout(), read);
    }
    // Read drops its parsed atoms once the layout is built, so the document holds nothing
    // afterwards.
    EXPECT_TRUE(document.getReadAtoms().empty()) << "the read objects are dropped";
}

TEST(LayoutDocument, FieldsThatCannotBeRebuiltAreSkippedWithAReport) {
    const std::string path = TempPath("odd.xml");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Read opens it.
    std::ofstream(path) << "<gxLayoutDoc><layout>"
                           "<gxField type=\"3\" order=\"0\" position=\"1\"><gxFilter/></gxField>"
                           "<gxField type=\"99\" order=\"0\" position=\"2\"/>"
                           "<gxField type=\"1\" order=\"0\" position=\"4\"/>"
                           "<gxField type=\"1\" order=\"x\" position=\"2\"/>"
                           "<gxField type=\"3\" position=\"2\"/>"
                           "<gxField type=\"3\" order=\"5\" position=\"2\"/>"
                           "</layout></gxLayoutDoc>";
    GxPersistLayoutDoc document;
    QelAssertionCapture capture;
    const auto read = document.Read(path);
    ASSERT_NE(read, nullptr);
    // Four elements are dropped: type 99, position 4, the order "x" and the missing order. The
    // test expects four reports for them; only the first and last fields survive.
    EXPECT_EQ(capture.Reports().size(), 4u);
    // The layout element has no name attribute, so the read layout takes the name "Default".
    EXPECT_EQ(read->GetName(), "Default");
    EXPECT_EQ(Fields(read->GetParkingFields()),
              (std::vector<std::string>{"type=3 order=0 position=1"}));
    // The stored order 5 is out of step with the field's place: renumbered.
    EXPECT_EQ(Fields(read->GetHorizontalFields()),
              (std::vector<std::string>{"type=3 order=0 position=2"}));
    // The surviving horizontal field is linked to the parked field of its type, here the only
    // parked one.
    EXPECT_EQ(read->GetHorizontalFields()->at(0)->GetParent(), read->GetParkingFields()->at(0));
}

TEST(LayoutDocument, ADocumentWithoutALayoutReadsAsEmpty) {
    const std::string path = TempPath("none.xml");
    std::ofstream(path) << "<gxLayoutDoc><other name=\"x\"/></gxLayoutDoc>";
    GxPersistLayoutDoc document;
    // A readable document without a layout element reads as null rather than throwing.
    EXPECT_EQ(document.Read(path), nullptr);

    const std::string missing = TempPath("missing.xml");
    // Makes sure no file is left from an earlier run; a failure to remove is ignored because only
    // absence matters.
    std::remove(missing.c_str());
    // A file that cannot be opened throws PersistError, unlike the empty-document case above.
    EXPECT_THROW(document.Read(missing), PersistError);
}

TEST(LayoutDocument, FilterNumbersAndValuePairsCarryNothing) {
    // Filling the id map from a layout still leaves no numbering: a null filter gets -1, and id 0
    // finds nothing.
    GxPersistFilter::FillFilterIDMap(SmallLayout("L"));
    EXPECT_EQ(GxPersistFilter::GetIdOfFilter(nullptr), -1);
    EXPECT_EQ(GxPersistFilter::GetFilterById(0), nullptr);
    const GxPersistFilter::PersistFilterValue value({"n1", {3, true}});
    EXPECT_EQ(value.getTag(), "valuePair");
    // The value pair built from ("n1", (3, true)) still answers an empty name with (0, false): the
    // constructor's argument is not kept.
    EXPECT_EQ(value.GetFilterValuePair(), std::make_pair(std::string(), std::make_pair(0, false)));
}

}  // namespace
