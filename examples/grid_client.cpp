// An editor's view of the grid in a few lines: a design, its grid model, a client that keeps a
// net layout fed, and the rows and columns read through the public read side, before and after
// an edit.
#include <diredoz/layout/GxFieldView.h>
#include <diredoz/layout/GxGridClient.h>
#include <diredoz/layout/GxLayout.h>
#include <diredoz/model/DiRedoz.h>
#include <diredoz/vxmodel/VxModel.h>

#include <iostream>
#include <string>

namespace {

/// Prints a field's buckets in display order with their shown pins.
void Print(const char* title, const std::shared_ptr<Diredoz::GxField>& field) {
    std::cout << title << " (" << field->GetName() << ")\n";
    for (const Diredoz::GxBucketView& bucket : Diredoz::GxFieldView(field).GetBuckets()) {
        std::cout << "  " << bucket.GetValue() << ":";
        for (const auto& pin : bucket.GetShownPins()) {
            std::cout << " " << pin->GetQualifiedName(false);
        }
        std::cout << "\n";
    }
}

/// Told after each grid batch: a view would update its rows here.
class BatchPrinter : public Diredoz::GxGridListener {
public:
    void OnGridBatch(const Diredoz::GxGridBatch& batch) override {
        std::cout << "batch: " << batch.added->size() << " added, " << batch.removed->size()
                  << " removed, " << batch.changed->size() << " changed\n";
    }
};

}  // namespace

int main() {
    auto core = std::make_shared<VxengineCore>();
    auto design = Vxmodel::VxModel::Get(core);
    auto cpu = design->AddInstance("cpu");
    auto uart = design->AddInstance("uart");
    auto tx = design->AddScalarPin(cpu, "tx", Vxmodel::VxDirection::Output);
    auto rx = design->AddScalarPin(uart, "rx", Vxmodel::VxDirection::Input);
    design->Connect(tx, design->AddNet("serial"));
    design->Connect(rx, design->FindNet("serial"));

    // The grid model announces the design once; the client then follows every batch.
    auto grid = Diredoz::DiRedoz::GetModel(core);
    grid->Syncronize(true);
    Diredoz::GxGridClient client(grid);
    BatchPrinter printer;
    client.AddListener(&printer);
    auto layout = Diredoz::GxLayout::GetDefaultNetLayout(grid, false);
    client.AddLayout(layout, true);

    Print("rows", layout->GetHorizontalFields()->at(0));
    Print("columns", layout->GetInstanceFields("")->at(0));

    // An edit in a batch of its own: the client feeds the layout, then tells the printer.
    design->AddScalarPin(uart, "irq", Vxmodel::VxDirection::Output);
    Diredoz::GxFieldView rows(layout->GetHorizontalFields()->at(0));
    rows.Sort(false);
    Print("rows, sorted descending", rows.GetField());
    return 0;
}
