// Edits files: lines read into batches with their places, bad lines named by file and line,
// and batches applied through the editing operations as one update batch each, or not at all.
#include "EditsFile.h"

#include "DesignFile.h"
#include "designio/DesignDump.h"
#include "support/DesignBuilder.h"
#include "support/EventRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace Vxmodel;
using Designio::DesignError;
using Designio::EditBatch;
using DesignioTest::Dump;
using DiredozTest::DesignEventRecorder;
using DiredozTest::TestDesign;

// Texts renders each command as "line:command <arg>…", for example "3:add-pin <U9> <a b> <input>".
// The angle brackets show where a quoted argument with spaces begins and ends.
std::vector<std::string> Texts(const EditBatch& batch) {
    std::vector<std::string> texts;
    for (const auto& command : batch.commands) {
        std::string text = std::to_string(command.line) + ":" + command.command;
        for (const auto& argument : command.arguments) {
            text += " <" + argument + ">";
        }
        texts.push_back(text);
    }
    return texts;
}

std::string NetOf(const std::shared_ptr<VxPinBase>& pin) {
    auto net = pin ? pin->GetNet().lock() : nullptr;
    return net ? net->GetName() : "-";
}

TEST(EditsRead, BlankLinesAndBatchLinesSeparateBatchesAndCommentsAreSkipped) {
    const std::string text = "# set up\n"
                             "add-instance U9\n"
                             "add-pin U9 \"a b\" input   # a quoted name\n"
                             "\n"
                             "\n"
                             "connect U9 \"a b\" n1\r\n"
                             "batch\n"
                             "tie U9 \"q\\\"x\" 01\n"
                             "batch\n"
                             "   \n";
    const std::vector<EditBatch> batches = Designio::ParseEdits(text, "e.txt");
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(Texts(batches[0]),
              (std::vector<std::string>{"2:add-instance <U9>", "3:add-pin <U9> <a b> <input>"}));
    EXPECT_EQ(Texts(batches[1]), (std::vector<std::string>{"6:connect <U9> <a b> <n1>"}));
    EXPECT_EQ(Texts(batches[2]), (std::vector<std::string>{"8:tie <U9> <q\"x> <01>"}));
    EXPECT_EQ(batches[0].commands[0].source, "e.txt");
    // Comments, blank lines and batch lines that enclose no command produce no batch at all, not
    // an empty one.
    EXPECT_TRUE(Designio::ParseEdits("# nothing\n\nbatch\n", "e.txt").empty());
}

TEST(EditsRead, BadLinesNameTheFileAndTheLine) {
    struct Case {
        const char* text;     // the edits
        const char* message;  // how the error message starts
    };
    const Case cases[] = {
        {"add-instance U1\nconect U1 a n", "e.txt:2: unknown command 'conect'"},
        {"connect U1 a", "e.txt:1: connect takes 3 arguments (INSTANCE PIN NET), not 2"},
        {"add-net a b", "e.txt:1: add-net takes 1 argument (NET), not 2"},
        {"add-pin U1 a sideways", "e.txt:1: 'sideways' is not a direction"},
        {"add-bus U1 d 7-0 input", "e.txt:1: '7-0' is not a range such as [7:0]"},
        {"tie U1 a 2", "e.txt:1: '2' is not a value of binary digits"},
        {"set-open U1 a yes", "e.txt:1: 'yes' is not on or off"},
        {"\n\nadd-instance \"U1", "e.txt:3: a quoted word is not closed"},
        {"add-instance \"\"", "e.txt:1: an empty name"},
        {"add-instance \"a\"b", "e.txt:1: a quoted word runs on into the next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            Designio::ParseEdits(c.text, "e.txt");
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            // rfind(message, 0) can only match at position 0, so it tests whether the error starts
            // with the expected text.
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
    }
    // A missing edits file raises DesignError just as malformed text does.
    EXPECT_THROW(Designio::ReadEdits("/nonexistent/edits.txt"), DesignError);
}

/// U1 with a (n1), d[3:0] (n2) with the slice [1:0], and the interface bi with member m0;
/// the port clk on n1.
struct EditFixture {
    // U1/a and the port clk share n1, while n3 starts with nothing on it. The bus d has its slice
    // [1:0], and the interface member m0 uses the default range, ready for the expose and connect
    // edits below.
    EditFixture() {
        d.In("U1", "a", "n1");
        auto bus = d.Bus("U1", "d", "[3:0]", VxDirection::Output, "n2");
        d.Slice(bus, "[1:0]");
        d.model->AddBusInterface(d.Inst("U1"), "bi", "APB", VxBusIfcPin::Slave,
                                 {{"m0", VxDirection::Input, VxBusRange()}});
        d.Port("clk", VxDirection::Input, "n1");
        d.Net("n3");
    }

    // Batches are applied one after another, so later batches see what earlier ones did. The first
    // failing batch throws, and any batches after it are not applied.
    void Apply(const std::string& text) {
        for (const EditBatch& batch : Designio::ParseEdits(text, "e.txt")) {
            Designio::ApplyBatch(*d.model, batch);
        }
    }

    TestDesign d;  // the design edited
};

TEST(EditsApply, EachCommandEditsTheDesign) {
    EditFixture f;
    // U9 is renamed to U8 mid-batch, and commands after the rename must use U8. The tie on q is
    // undone by the untie. Removing n1 disconnects U1/a, and the port clk was removed before it.
    f.Apply("add-instance U9\n"
            "add-pin U9 x output\n"
            "add-bus U9 q [7:0] input\n"
            "add-slice U9 q [3:0]\n"
            "connect U9 q[3:0] n3\n"
            "connect U9 x n2\n"
            "rename-pin U9 x y\n"
            "rename-instance U9 U8\n"
            "tie U1 d[3] 1\n"
            "tie U8 q 101\n"
            "untie U8 q\n"
            "set-open U1 a on\n"
            "set-inverted U1 a on\n"
            "set-direction U1 a inout\n"
            "expose U1 m0\n"
            "connect U1 m0 n3\n"
            "disconnect U1 d\n"
            "add-pin top rst input\n"
            "add-bus top data [1:0] output\n"
            "remove-pin top clk\n"
            "add-net n4\n"
            "rename-net n4 n5\n"
            "remove-net n1\n");
    const VxModel& m = *f.d.model;
    EXPECT_FALSE(m.FindInstance("U9"));
    auto u8 = m.FindInstance("U8");
    ASSERT_TRUE(u8);
    // x was connected to n2 before being renamed to y, so the connection moves with the rename.
    EXPECT_EQ(NetOf(u8->FindPinByName("y").lock()), "n2");
    auto q = std::dynamic_pointer_cast<VxBusPin>(u8->FindPinByName("q").lock());
    ASSERT_TRUE(q);
    // The slice created as q[3:0] is the first of q's slices, and it is the one connect put on n3.
    EXPECT_EQ(NetOf(q->GetSlices().at(0)), "n3");
    EXPECT_FALSE(q->IsTiedToConstantValue());
    auto d = std::static_pointer_cast<VxBusPin>(f.d.Pin("U1", "d"));
    // The tie on d[3] is read back from the first scalar member of the [3:0] bus. The later
    // disconnect of d leaves that tie in place.
    EXPECT_EQ(d->GetScalarMembers()[0]->GetConstantValue(), "1");
    EXPECT_FALSE(d->IsConnected());
    auto a = f.d.Pin("U1", "a");
    EXPECT_TRUE(a->IsUserOpen() && a->IsInverted());
    // The direction word inout is stored as Bidirectional.
    EXPECT_EQ(a->GetDirection(), VxDirection::Bidirectional);
    EXPECT_FALSE(a->IsConnected());
    EXPECT_TRUE(f.d.Pin("U1", "m0")->IsExposed());
    EXPECT_EQ(NetOf(f.d.Pin("U1", "m0")), "n3");
    EXPECT_TRUE(m.FindPort("rst"));
    EXPECT_EQ(m.FindPort("data")->GetPin().lock()->GetSize(), 2);
    EXPECT_FALSE(m.FindPort("clk"));
    EXPECT_TRUE(m.FindNet("n5"));
    EXPECT_FALSE(m.FindNet("n1"));

    // This second Apply removes the slice d[1:0] and the pin q before the instance U8 itself.
    f.Apply("hide U1 m0\nremove-pin U1 d[1:0]\nremove-pin U8 q\nremove-instance U8\n");
    EXPECT_FALSE(f.d.Pin("U1", "m0")->IsExposed());
    EXPECT_TRUE(d->GetSlices().empty());
    EXPECT_FALSE(m.FindInstance("U8"));
}

TEST(EditsApply, ABatchIsOneUpdateBatch) {
    EditFixture f;
    DesignEventRecorder recorder(f.d.core->GetPublisher());
    f.Apply("add-instance U9\nadd-pin U9 x input\nconnect U9 x n3\n");
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(), "begin");
    EXPECT_EQ(recorder.events.back(), "end");
    // One begin before and one end after every event shows that the three commands of one batch
    // reach listeners as one update batch.
    EXPECT_EQ(std::count(recorder.events.begin(), recorder.events.end(), "begin"), 1);
}

TEST(EditsApply, ABatchWithABadEditChangesNothingAndNamesTheLine) {
    struct Case {
        const char* text;     // the edits
        const char* message;  // how the error message starts
    };
    // In most cases an earlier command in the same batch succeeds first, so the checks below show
    // it is undone as well. Messages give the line, then the command as written, then the reason.
    // The rename-pin and remove-net cases fail only because of what the earlier command did.
    const Case cases[] = {
        {"add-instance U9\nconnect U7 a n1", "e.txt:2: connect U7 a n1: no instance named 'U7'"},
        {"add-instance U9\nconnect U1 zz n1",
         "e.txt:2: connect U1 zz n1: instance 'U1' has no pin"},
        {"add-instance U9\nconnect U1 a n9", "e.txt:2: connect U1 a n9: no net named 'n9'"},
        {"rename-pin U1 a b\nrename-pin U1 d b", "e.txt:2: rename-pin U1 d b: the design refused"},
        {"add-instance U9\nadd-instance U9", "e.txt:2: add-instance U9: the design refused"},
        {"remove-net n1\nconnect U1 a n1", "e.txt:2: connect U1 a n1: no net named 'n1'"},
        {"remove-instance U1\nconnect U1 a n1", "e.txt:2: connect U1 a n1: no instance named"},
        {"tie U1 d[1:0] 101", "e.txt:1: tie U1 d[1:0] 101: the design refused"},
        {"connect U1 bi n1", "e.txt:1: connect U1 bi n1: the design refused"},
        {"expose U1 a", "e.txt:1: expose U1 a: the design refused"},
        {"add-slice U1 a [0:0]", "e.txt:1: add-slice U1 a [0:0]: pin 'U1/a' is not a bus"},
        {"add-slice U1 d [1:0]", "e.txt:1: add-slice U1 d [1:0]: the design refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EditFixture f;
        const std::string before = Dump(*f.d.model);
        DesignEventRecorder recorder(f.d.core->GetPublisher());
        const std::vector<EditBatch> batches = Designio::ParseEdits(c.text, "e.txt");
        ASSERT_EQ(batches.size(), 1u);
        try {
            Designio::ApplyBatch(*f.d.model, batches[0]);
            ADD_FAILURE() << "no error";
        } catch (const DesignError& error) {
            EXPECT_EQ(std::string(error.what()).rfind(c.message, 0), 0u) << error.what();
        }
        EXPECT_EQ(Dump(*f.d.model), before);
        // No events at all, not even a begin and end, reach listeners from a batch that fails.
        EXPECT_TRUE(recorder.events.empty());
    }
}

TEST(EditsApply, TheDocumentedExampleAppliesToTheBundledSoc) {
    TestDesign d;
    Designio::LoadOptions quiet;
    quiet.progress = nullptr;
    // quiet sets progress to null before the bundled example is loaded.
    Designio::ReadDesignFile(std::string(DIREDOZ_EXAMPLES) + "/soc.json", *d.model, quiet);
    const auto batches =
        Designio::ParseEdits("# Add a second timer and wire it to the interrupt controller.\n"
                             "add-instance timer1\n"
                             "add-pin timer1 clk input\n"
                             "add-pin timer1 irq output\n"
                             "connect timer1 clk clk\n"
                             "add-net timer1_irq\n"
                             "connect timer1 irq timer1_irq\n"
                             "\n"
                             "batch\n"
                             "# Hand the spare interrupt input to it.\n"
                             "untie intc0 src[3:3]\n"
                             "connect intc0 src[3:3] timer1_irq\n"
                             "rename-instance timer0 timer_a\n",
                             "edits.txt");
    // The blank line and the batch line together end only the first batch, since no empty batch is
    // made between them.
    ASSERT_EQ(batches.size(), 2u);
    for (const auto& batch : batches) {
        Designio::ApplyBatch(*d.model, batch);
    }
    auto src = std::static_pointer_cast<VxBusPin>(d.Pin("intc0", "src"));
    EXPECT_EQ(NetOf(src->GetSlices().at(3)), "timer1_irq");
    // After the untie, slice [3:3] is on timer1_irq and is no longer tied to a constant.
    EXPECT_FALSE(src->GetSlices().at(3)->IsTiedToConstantValue());
    EXPECT_TRUE(d.model->FindInstance("timer_a"));
}

TEST(EditsApply, EditsOnALoadedExampleFollowTheTrialCopy) {
    // The trial copy holds only what the batch names; edits that reach other instances
    // through nets still apply to the whole design.
    TestDesign d;
    Designio::LoadOptions quiet;
    quiet.progress = nullptr;
    Designio::ReadDesignFile(std::string(DIREDOZ_EXAMPLES) + "/soc.json", *d.model, quiet);
    Designio::ApplyBatch(*d.model, Designio::ParseEdits("remove-net clk\n"
                                                        "rename-instance VCC PWR\n"
                                                        "add-net clk\n"
                                                        "connect cpu0 clk clk\n",
                                                        "e.txt")[0]);
    // Removing clk disconnects every pin on it across the design, uart0's included. The new clk
    // then has only cpu0's pin.
    EXPECT_EQ(d.model->FindNet("clk")->GetNumberOfPins(), 1u);
    EXPECT_FALSE(d.Pin("uart0", "clk")->IsConnected());
    // The instance manager's VCC instance follows the rename, so it is found under its new name,
    // PWR.
    EXPECT_TRUE(d.model->GetIInstanceMgr()->GetVccInstance()->GetName() == "PWR");
}

}  // namespace
