// Builds a small system-on-chip block diagram with the design database's editing operations,
// makes the grid pin of every pin the grid shows, and prints one row per grid pin.
#include <diredoz/model/GxPin.h>
#include <diredoz/model/GxPinMembers.h>
#include <diredoz/vxmodel/VxModel.h>

#include <iomanip>
#include <iostream>
#include <vector>

using namespace Vxmodel;
using Diredoz::GxPin;

namespace {

/// The example design: a processor, memory, a bus interconnect, a UART and a GPIO block.
void BuildSoc(VxModel& m) {
    // The batch object lives until BuildSoc returns, so every edit below is made while it exists.
    VxUpdateBatch batch(m);
    auto vcc = m.AddVccInstance();
    auto gnd = m.AddGndInstance();
    // Looks the net up before adding it, so every connect call that uses the same name lands on
    // one shared net instead of a new one each time; "clk" is added once by the port and then
    // reused by cpu0, ram0, uart0 and gpio0.
    auto net = [&](const std::string& name) {
        auto found = m.FindNet(name);
        return found ? found : m.AddNet(name);
    };
    auto connect = [&](const std::shared_ptr<VxPinBase>& pin, const std::string& name) {
        m.Connect(pin, net(name));
    };
    // Adds a top-level port, takes its pin through the weak pointer from GetPin, and wires it to
    // the named net. The default VxBusRange() gives a scalar port; only gpio passes a range.
    auto port = [&](const std::string& name, VxDirection dir, const std::string& netName,
                    VxBusRange range = VxBusRange()) {
        auto pin = m.AddPort(name, dir, range)->GetPin().lock();
        connect(pin, netName);
        return pin;
    };

    port("clk", VxDirection::Input, "clk");
    port("rst_n", VxDirection::Input, "rst_n");
    port("uart_tx", VxDirection::Output, "uart_tx");
    port("uart_rx", VxDirection::Input, "uart_rx");
    // Eight bits, 7 down to 0, matching gpio0's "pins" bus, which joins the same net.
    port("gpio", VxDirection::Bidirectional, "gpio", VxBusRange(7, 0));

    auto cpu = m.AddInstance("cpu0");
    connect(m.AddScalarPin(cpu, "clk", VxDirection::Input), "clk");
    connect(m.AddScalarPin(cpu, "rst_n", VxDirection::Input), "rst_n");
    connect(m.AddBusPin(cpu, "haddr", VxBusRange(31, 0), VxDirection::Output), "haddr");
    connect(m.AddBusPin(cpu, "hwdata", VxBusRange(31, 0), VxDirection::Output), "hwdata");
    connect(m.AddBusPin(cpu, "hrdata", VxBusRange(31, 0), VxDirection::Input), "hrdata");
    // The four irq bits are split: bit 0 goes to uart_irq, bit 1 to gpio_irq, and bits 3..2 are
    // tied to "00", one character per bit.
    auto irq = m.AddBusPin(cpu, "irq", VxBusRange(3, 0), VxDirection::Input);
    connect(m.AddSlice(irq, VxBusRange(0, 0)), "uart_irq");
    connect(m.AddSlice(irq, VxBusRange(1, 1)), "gpio_irq");
    m.TiePin(m.AddSlice(irq, VxBusRange(3, 2)), "00");
    // nmi is tied to constant 0 and then marked inverted.
    auto nmi = m.AddScalarPin(cpu, "nmi", VxDirection::Input);
    m.TiePin(nmi, "0");
    m.SetInverted(nmi, true);

    auto ram = m.AddInstance("ram0");
    connect(m.AddScalarPin(ram, "clk", VxDirection::Input), "clk");
    // The 16-bit address has only its slice 15..2 (14 bits) wired to haddr, which cpu0 drives as
    // 32 bits, so the bits 1..0 stay unconnected.
    auto addr = m.AddBusPin(ram, "addr", VxBusRange(15, 0), VxDirection::Input);
    connect(m.AddSlice(addr, VxBusRange(15, 2)), "haddr");
    connect(m.AddBusPin(ram, "wdata", VxBusRange(31, 0), VxDirection::Input), "hwdata");
    connect(m.AddBusPin(ram, "rdata", VxBusRange(31, 0), VxDirection::Output), "hrdata");
    // ce shares VCC_net with the Y pin of the VCC instance made at the top, and is given order 1.
    auto ce = m.AddScalarPin(ram, "ce", VxDirection::Input);
    connect(ce, "VCC_net");
    connect(vcc->FindPinByName("Y").lock(), "VCC_net");
    m.SetOrder(ce, 1);

    auto uart = m.AddInstance("uart0");
    connect(m.AddScalarPin(uart, "clk", VxDirection::Input), "clk");
    connect(m.AddScalarPin(uart, "tx", VxDirection::Output), "uart_tx");
    connect(m.AddScalarPin(uart, "rx", VxDirection::Input), "uart_rx");
    connect(m.AddScalarPin(uart, "irq", VxDirection::Output), "uart_irq");
    auto cts = m.AddScalarPin(uart, "cts_n", VxDirection::Input);
    // cts_n is marked open rather than connected to any net.
    m.SetOpen(cts, true);
    // Three interface members: scalar psel, paddr 11..2 (ten bits) and 32-bit prdata.
    m.AddBusInterface(uart, "apb", "APB", VxBusIfcPin::Slave,
                      {{"psel", VxDirection::Input, VxBusRange()},
                       {"paddr", VxDirection::Input, VxBusRange(11, 2)},
                       {"prdata", VxDirection::Output, VxBusRange(31, 0)}});
    // CollectGridPins skips pins where IsBIMember holds but IsExposed does not, so this call
    // decides whether psel gets a row.
    m.ExposePin(uart->FindPinByName("psel").lock(), true);

    auto gpio = m.AddInstance("gpio0");
    connect(m.AddScalarPin(gpio, "clk", VxDirection::Input), "clk");
    connect(m.AddBusPin(gpio, "pins", VxBusRange(7, 0), VxDirection::Bidirectional), "gpio");
    connect(m.AddScalarPin(gpio, "irq", VxDirection::Output), "gpio_irq");
    auto test = m.AddScalarPin(gpio, "test_mode", VxDirection::Input);
    connect(test, "GND_net");
    connect(gnd->FindPinByName("Y").lock(), "GND_net");
    // spare is left without a net and given a severity-3 error entry, so its row carries error
    // information.
    auto spare = m.AddScalarPin(gpio, "spare", VxDirection::Output);
    QelErrInfo warning;
    warning.severity = 3;
    warning.message = "output pin is not connected";
    warning.type = "Unconnected output";
    warning.order = "2";
    m.SetErrorInfo(spare, &warning);
}

/// The pins of an instance that get a grid pin: each shown pin, and a bus's slices after it.
void CollectGridPins(const std::shared_ptr<VxInstance>& instance,
                     std::vector<std::shared_ptr<GxPin>>& out) {
    // GetPins hands back weak pointers; each is locked before use.
    for (const auto& weak : instance->GetPins(false)) {
        auto pin = weak.lock();
        PinTypeVisitor kind(pin);
        // The null test comes first in the condition, so IsBIMember is only called on a live pin.
        if (!pin || kind.IsExcluding() || (pin->IsBIMember() && !pin->IsExposed())) {
            continue;
        }
        // The bus's own grid pin is pushed before its slices, so each slice row follows its bus
        // row; a scalar pin adds just one entry.
        out.push_back(std::make_shared<GxPin>(pin));
        Diredoz::GetSlicesVisitor slices(pin);
        if (slices.IsBus()) {
            for (auto it = slices.SlicesBegin(); it != slices.SlicesEnd(); ++it) {
                out.push_back(std::make_shared<GxPin>(*it));
            }
        }
    }
}

}  // namespace

int main() {
    auto core = std::make_shared<VxengineCore>();
    auto model = VxModel::Get(core);
    BuildSoc(*model);

    std::vector<std::shared_ptr<GxPin>> pins;
    auto manager = model->GetIInstanceMgr();
    // The top instance is collected before the others, so the top-level ports lead the table.
    CollectGridPins(manager->GetTopInstance(), pins);
    auto range = manager->GetInstances();
    for (auto it = range.first; it != range.second; ++it) {
        CollectGridPins(*it, pins);
    }

    // Both arrays, the cells array and the loop bounds of 10 must stay the same length.
    const int widths[] = {8, 12, 8, 7, 6, 9, 10, 6, 6, 10};
    const char* headings[] = {"Instance",  "Pin", "Slice", "Width", "Type",
                              "Direction", "Net", "Const", "Order", "DRC"};
    for (int i = 0; i < 10; ++i) {
        std::cout << std::left << std::setw(widths[i]) << headings[i] << ' ';
    }
    std::cout << "Flags\n";
    for (const auto& pin : pins) {
        // Each flag carries its own leading space, so they join without a separator; "unconnected"
        // is the one added when the test fails.
        std::string flags;
        flags += pin->IsTopLevel() ? " top" : "";
        flags += pin->IsDriver() ? " driver" : "";
        flags += pin->IsConstant() ? " constant" : "";
        flags += pin->IsTiedOpen() ? " open" : "";
        flags += pin->IsInverted() ? " inverted" : "";
        flags += pin->IsBIPin() ? " interface" : "";
        flags += pin->IsPartiallyConnected() ? " partial" : "";
        flags += pin->IsConnected() ? "" : " unconnected";
        // An empty net name is printed as "-" to keep the columns aligned.
        const std::string net = pin->GetNetName().empty() ? "-" : pin->GetNetName();
        // The constant value is shown only when the pin is tied to a constant.
        const std::string constant = pin->IsTiedConstant() ? pin->GetConstantValue() : "-";
        const std::string cells[] = {pin->GetInstanceName(),
                                     pin->GetName(),
                                     pin->GetSlice().empty() ? "-" : pin->GetSlice(),
                                     pin->GetBusWidth(),
                                     pin->GetType(),
                                     pin->GetDirectionName(),
                                     net,
                                     constant,
                                     pin->GetOrderString(),
                                     pin->GetDrcIcon()};
        for (int i = 0; i < 10; ++i) {
            std::cout << std::left << std::setw(widths[i]) << cells[i] << ' ';
        }
        std::cout << flags << '\n';
    }
    // The count includes slices as separate grid pins.
    std::cout << pins.size() << " grid pins\n";
    return 0;
}
