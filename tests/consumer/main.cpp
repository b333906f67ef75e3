// Uses the installed library the way an editor would: a design, its grid model, a client that
// keeps a net layout fed, and the layout's rows and columns read through the public read side.
#include <diredoz/Diredoz.h>
#include <diredoz/layout/GxFieldView.h>
#include <diredoz/layout/GxGridClient.h>
#include <diredoz/layout/GxLayout.h>
#include <diredoz/model/DiRedoz.h>
#include <diredoz/model/GxPin.h>
#include <diredoz/vxmodel/VxModel.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

namespace {

/// The buckets of a field in display order, each as "value(shown pins)".
std::vector<std::string> Buckets(const std::shared_ptr<Diredoz::GxField>& field) {
    std::vector<std::string> texts;
    for (const Diredoz::GxBucketView& bucket : Diredoz::GxFieldView(field).GetBuckets()) {
        texts.push_back(bucket.GetValue() + "(" + std::to_string(bucket.GetShownPins().size()) +
                        ")");
    }
    return texts;
}

bool Expect(bool ok, const std::string& what) {
    if (!ok) {
        std::cout << "consumer: " << what << " is wrong\n";
    }
    return ok;
}

}  // namespace

int main() {
    auto core = std::make_shared<VxengineCore>();
    auto model = Vxmodel::VxModel::Get(core);
    auto u1 = model->AddInstance("U1");
    auto u2 = model->AddInstance("U2");
    auto bus =
        model->AddBusPin(u1, "data", Vxmodel::VxBusRange(7, 0), Vxmodel::VxDirection::Output);
    auto q = model->AddScalarPin(u1, "q", Vxmodel::VxDirection::Output);
    auto d = model->AddScalarPin(u2, "d", Vxmodel::VxDirection::Input);
    model->Connect(q, model->AddNet("n1"));
    model->Connect(d, model->FindNet("n1"));

    auto grid = Diredoz::DiRedoz::GetModel(core);
    grid->Syncronize(true);
    Diredoz::GxGridClient client(grid);
    auto layout = Diredoz::GxLayout::GetDefaultNetLayout(grid, false);
    client.AddLayout(layout, true);

    const auto rows = Buckets(layout->GetHorizontalFields()->at(0));
    const auto columns = Buckets(layout->GetInstanceFields("")->at(0));
    for (const auto& row : rows) {
        std::cout << "row " << row << '\n';
    }
    for (const auto& column : columns) {
        std::cout << "column " << column << '\n';
    }
    bool ok = Expect(rows == std::vector<std::string>{"n1(2)", "(unconnected)(1)"}, "the rows");
    ok = Expect(columns == std::vector<std::string>{"U1(2)", "U2(1)"}, "the columns") && ok;

    // An edit reaches the layout through the client: the bus joins n1.
    model->Connect(bus, model->FindNet("n1"));
    ok = Expect(Buckets(layout->GetHorizontalFields()->at(0)) == std::vector<std::string>{"n1(3)"},
                "the rows after an edit") &&
         ok;

    auto gx = std::make_shared<Diredoz::GxPin>(bus);
    ok = Expect(gx->GetQualifiedName(false) == "U1:data[7:0]", "a grid pin's name") && ok;
    ok = Expect(DiredozGetInitCount() >= 1 &&
                    std::strcmp(DiredozGetVersionInfo().moduleName, "diredoz") == 0,
                "the module frame") &&
         ok;
    std::cout << (ok ? "consumer: ok" : "consumer: FAILED") << '\n';
    return ok ? 0 : 1;
}
