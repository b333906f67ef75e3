// Uses the installed Qt model: a design's net layout fed by a grid client and shown by the
// model, which follows an edit row by row.
#include <diredoz/layout/GxGridClient.h>
#include <diredoz/layout/GxLayout.h>
#include <diredoz/model/DiRedoz.h>
#include <diredoz/qt/GxGridModel.h>
#include <diredoz/vxmodel/VxModel.h>

#include <QCoreApplication>

#include <iostream>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    auto core = std::make_shared<VxengineCore>();
    auto model = Vxmodel::VxModel::Get(core);
    auto u1 = model->AddInstance("U1");
    auto u2 = model->AddInstance("U2");
    auto q = model->AddScalarPin(u1, "q", Vxmodel::VxDirection::Output);
    auto d = model->AddScalarPin(u2, "d", Vxmodel::VxDirection::Input);
    model->Connect(q, model->AddNet("n1"));

    auto grid = Diredoz::DiRedoz::GetModel(core);
    grid->Syncronize(true);
    Diredoz::GxGridClient client(grid);
    auto layout = Diredoz::GxLayout::GetDefaultNetLayout(grid, false);
    client.AddLayout(layout, true);
    DiredozQt::GxGridModel view(layout, &client);

    // Two groups (n1 and the unconnected pins), then U2:d joins n1: one group is left, whose
    // label names its driver.
    bool ok = view.rowCount() == 2 && view.columnCount() == 3;
    model->Connect(d, model->FindNet("n1"));
    ok = ok && view.rowCount() == 1 &&
         view.index(0, 0).data().toString() == QStringLiteral("Net: n1 (2 pins, driver U1:q)");
    std::cout << (ok ? "consumer-qt: ok" : "consumer-qt: FAILED") << '\n';
    if (!ok && view.rowCount() > 0) {
        std::cout << "first row: " << view.index(0, 0).data().toString().toStdString() << '\n';
    }
    return ok ? 0 : 1;
}
