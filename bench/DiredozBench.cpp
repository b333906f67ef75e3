// The benchmark suite: every workload end to end as an editor drives it, on generated designs
// of the sizes given with --pins (default 10000), with the baselines measured in the same run on
// the same texts and the memory taken at each stage of a cold build.
//   diredoz-bench --pins=10000,100000 [Google Benchmark flags]
#include "AllocationStats.h"
#include "Baselines.h"
#include "DesignGenerator.h"

#include "layout/GxField.h"
#include "layout/GxFieldView.h"
#include "layout/GxGridClient.h"
#include "layout/GxLayout.h"
#include "model/DiRedoz.h"
#include "model/GxEvent.h"

#include "VxInstance.h"
#include "VxNet.h"

#include "DesignFile.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

namespace DiredozBench {

namespace {

using Clock = std::chrono::steady_clock;
using Diredoz::DiRedoz;
using Diredoz::GxField;
using Diredoz::GxLayout;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

/// A grid client that feeds every grid event into layouts as an editor does: both axes get the
/// added and changed pins (less the constant pins where the layout says so), and lose the
/// removed ones. It counts the pins the grid events carried.
class EditorFeeder : public Diredoz::GxGridClient, private Diredoz::GxGridListener {
public:
    EditorFeeder(std::shared_ptr<DiRedoz> grid, std::vector<std::shared_ptr<GxLayout>> layouts)
        : GxGridClient(std::move(grid)) {
        for (auto& layout : layouts) {
            AddLayout(std::move(layout), false);
        }
        AddListener(this);
    }

    /// Pins carried by grid events since the last call.
    std::size_t TakeCarried() { return std::exchange(carried_, 0); }

private:
    void OnGridEvent(EventKind, const Diredoz::GxPinSet* pins) override {
        carried_ += pins ? pins->size() : 0;
    }

    std::size_t carried_ = 0;  // pins carried by grid events since the last TakeCarried
};

/// A net layout of the session's grid, fed on both axes, with every tenth enabled pin hidden on
/// the rows, and its hidden-pin text: what saving and restoring work on.
struct SavedLayout {
    std::shared_ptr<GxLayout> layout;
    std::shared_ptr<Diredoz::GxPinSet> hidden;
    std::string layoutText;
    std::string filterText;
};

/// One size of design with what the workloads share: the design and its table, the grid model
/// with both default layouts fed through a feeder (made on demand), and the baselines by key.
struct Session {
    std::size_t pins = 0;
    std::unique_ptr<GeneratedDesign> design;
    FlatTable table;
    double designBytesPerPin = 0;  // allocator bytes of the design database, per pin
    std::shared_ptr<DiRedoz> grid;
    std::shared_ptr<GxLayout> netLayout;
    std::shared_ptr<GxLayout> instanceLayout;
    std::unique_ptr<EditorFeeder> feeder;
    std::unique_ptr<SavedLayout> saved;  // made by the first saving workload
    std::map<std::string, BaselineTimes> baselines;
    /// Pins on ordinary nets in a spread order, for the moves and the nets of added pins (the
    /// large nets are left to the mass move: a change on a net changes all of its pins).
    std::vector<std::size_t> moveOrder;
    std::size_t moveCursor = 0;  // next entry of moveOrder
    std::size_t netCursor = 0;   // next net to rename
    std::size_t serial = 0;      // keeps new names unique
    /// Instances added by the add workload, batch by batch under the batch's pins, for the
    /// remove workload.
    std::map<std::size_t, std::vector<std::vector<std::shared_ptr<Vxmodel::VxInstance>>>>
        addedBatches;
};

std::unique_ptr<Session> current;

/// Drops the grid model and its layouts, so that the next grid model starts cold.
void DropGrid(Session& session) {
    session.saved.reset();
    session.feeder.reset();
    session.netLayout.reset();
    session.instanceLayout.reset();
    session.grid.reset();
    session.design->core->SetModel(typeid(DiRedoz).name(), nullptr);
}

Session& GetSession(std::size_t pins) {
    if (current && current->pins == pins) {
        return *current;
    }
    if (current) {
        DropGrid(*current);
        current.reset();
    }
    current = std::make_unique<Session>();
    Session& session = *current;
    session.pins = pins;
    const std::size_t before = AllocatedBytes();
    session.design = GenerateDesign(pins);
    session.designBytesPerPin =
        static_cast<double>(AllocatedBytes() - before) / static_cast<double>(pins);
    session.table = ReadFlatTable(*session.design);
    std::set<std::string> skipped = {"(unconnected)"};
    for (std::size_t i = 0; i < session.design->largeNets; ++i) {
        skipped.insert(session.design->nets[i]->GetName());
    }
    for (std::size_t i = 0; i < session.table.size(); ++i) {
        if (skipped.count(session.table.net[i]) == 0) {
            session.moveOrder.push_back(i);
        }
    }
    // A fixed stride through the pins spreads the moves over instances and nets.
    std::vector<std::size_t> spread;
    const std::size_t count = session.moveOrder.size();
    for (std::size_t i = 0, at = 0; i < count; ++i, at = (at + 7919) % count) {
        spread.push_back(session.moveOrder[at]);
    }
    session.moveOrder.swap(spread);
    session.netCursor = session.design->largeNets;
    return session;
}

/// A new default layout of the kind, fed the enabled pins on both axes.
std::shared_ptr<GxLayout> FedLayout(const std::shared_ptr<DiRedoz>& grid, bool net) {
    auto layout = net ? GxLayout::GetDefaultNetLayout(grid, false)
                      : GxLayout::GetDefaultInstanceLayout(grid, false);
    auto pins = layout->GetEnabledPins();
    layout->AddLeftPins(pins);
    layout->AddTopPins(pins);
    return layout;
}

/// A fresh grid model of the session's design, not yet synchronised.
std::shared_ptr<DiRedoz> NewGrid(Session& session) {
    DropGrid(session);
    return DiRedoz::GetModel(session.design->core);
}

/// The grid model with both default layouts, fed and followed by a feeder.
void WarmUp(Session& session) {
    if (session.feeder) {
        return;
    }
    session.grid = NewGrid(session);
    session.grid->Syncronize(true);
    session.netLayout = FedLayout(session.grid, true);
    session.instanceLayout = FedLayout(session.grid, false);
    session.feeder = std::make_unique<EditorFeeder>(
        session.grid,
        std::vector<std::shared_ptr<GxLayout>>{session.netLayout, session.instanceLayout});
}

// Baselines -----------------------------------------------------------------------------------

/// The table's columns by name.
const std::vector<std::string>& Column(const Session& session, const std::string& name) {
    if (name == "net") {
        return session.table.net;
    }
    if (name == "instance") {
        return session.table.instance;
    }
    if (name == "port") {
        return session.table.port;
    }
    if (name == "slice") {
        return session.table.slice;
    }
    throw std::invalid_argument("no column " + name);
}

/// The fields whose values each layout groups on both axes.
const std::vector<std::string> kNetLayoutColumns = {"net", "slice", "instance"};
const std::vector<std::string> kInstanceLayoutColumns = {"instance", "port", "slice", "instance"};

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// The baselines summed over the columns, on the first `count` values of each (every value for
/// 0), or on the distinct values of each when distinct is set.
BaselineTimes Baseline(Session& session, const std::vector<std::string>& columns, std::size_t count,
                       bool distinct = false) {
    std::string key = (distinct ? "distinct:" : "") + std::to_string(count);
    for (const auto& column : columns) {
        key += ":" + column;
    }
    auto found = session.baselines.find(key);
    if (found != session.baselines.end()) {
        return found->second;
    }
    BaselineTimes total;
    for (const auto& column : columns) {
        const auto& values = Column(session, column);
        if (distinct) {
            total += MeasureBaselines(DistinctValues(values));
        } else {
            const std::size_t n = count == 0 ? values.size() : std::min(count, values.size());
            total += MeasureBaselines(
                std::vector<std::string>(values.begin(), values.begin() + long(n)));
        }
    }
    session.baselines[key] = total;
    return total;
}

void SetBaselineCounters(benchmark::State& state, const BaselineTimes& baseline) {
    state.counters["base_sort_ns"] = baseline.sortNs;
    state.counters["base_intern_ns"] = baseline.internNs;
}

// Workloads -----------------------------------------------------------------------------------

using Workload = std::function<void(benchmark::State&, Session&)>;

/// Cold: a grid model of the whole design and layouts fed with the enabled pins.
Workload Cold(bool sync, bool net, bool instance) {
    return [=](benchmark::State& state, Session& session) {
        std::vector<std::string> columns;
        for (auto _ : state) {
            std::shared_ptr<DiRedoz> grid = NewGrid(session);
            if (!sync) {
                grid->Syncronize(true);
            }
            std::shared_ptr<GxLayout> netLayout;
            std::shared_ptr<GxLayout> instanceLayout;
            const auto start = Clock::now();
            if (sync) {
                grid->Syncronize(true);
            }
            if (net) {
                netLayout = FedLayout(grid, true);
            }
            if (instance) {
                instanceLayout = FedLayout(grid, false);
            }
            state.SetIterationTime(Seconds(start));
        }
        DropGrid(session);
        if (net) {
            columns = Concat(columns, kNetLayoutColumns);
        }
        if (instance) {
            columns = Concat(columns, kInstanceLayoutColumns);
        }
        if (!columns.empty()) {
            SetBaselineCounters(state, Baseline(session, columns, 0));
        }
    };
}

/// Memory: allocator bytes after each stage of a cold build, per pin, and the peak.
void MemoryStages(benchmark::State& state, Session& session) {
    const double pins = static_cast<double>(session.pins);
    for (auto _ : state) {
        DropGrid(session);
        const auto start = Clock::now();
        const double base = static_cast<double>(AllocatedBytes());
        StartCounting();
        std::shared_ptr<DiRedoz> grid = DiRedoz::GetModel(session.design->core);
        grid->Syncronize(true);
        const double afterGrid = static_cast<double>(AllocatedBytes());
        auto netLayout = FedLayout(grid, true);
        const double afterNet = static_cast<double>(AllocatedBytes());
        auto instanceLayout = FedLayout(grid, false);
        const double afterInstance = static_cast<double>(AllocatedBytes());
        const double peak = static_cast<double>(StopCounting());
        state.SetIterationTime(Seconds(start));
        state.counters["bpp_design"] = session.designBytesPerPin;
        state.counters["bpp_grid"] = (afterGrid - base) / pins;
        state.counters["bpp_net_layout"] = (afterNet - afterGrid) / pins;
        state.counters["bpp_instance_layout"] = (afterInstance - afterNet) / pins;
        state.counters["bpp_grid_net_layout"] = (afterNet - base) / pins;
        state.counters["bpp_peak"] = peak / pins;
    }
    DropGrid(session);
}

/// Pins an edit batch of this size changes: 0 stands for one percent of the pins.
std::size_t BatchPins(const Session& session, std::size_t size) {
    return size != 0 ? size : std::max<std::size_t>(1, session.pins / 100);
}

/// Runs timed edit batches, each after an untimed preparation that returns the edit, and
/// counts the pins the grid events carried.
template <typename Prepare>
void TimedBatches(benchmark::State& state, Session& session, Prepare prepare) {
    WarmUp(session);
    Vxmodel::VxModel& model = *session.design->model;
    std::size_t carried = 0;
    for (auto _ : state) {
        std::function<void(Vxmodel::VxModel&)> edit = prepare();
        session.feeder->TakeCarried();
        const auto start = Clock::now();
        {
            Vxmodel::VxUpdateBatch batch(model);
            edit(model);
        }
        state.SetIterationTime(Seconds(start));
        carried += session.feeder->TakeCarried();
    }
    state.counters["carried"] =
        static_cast<double>(carried) / static_cast<double>(state.iterations());
}

/// The pins each batch edited, and the baselines on as many values of every field of both
/// layouts.
void SetBatchCounters(benchmark::State& state, Session& session, std::size_t edited) {
    state.counters["edited"] = static_cast<double>(edited);
    SetBaselineCounters(
        state, Baseline(session, Concat(kNetLayoutColumns, kInstanceLayoutColumns), edited));
}

/// Moves pins to the nets of other pins.
/// Opening a design from its file: reading the design file into a new design database, then
/// Syncronize(true) and the net layout fed on both axes, timed together. The file is written
/// once (not timed) and removed afterwards. Paired with the peers' reading of the flat table
/// plus their net grouping.
Workload ReadSyncNetLayout() {
    return [](benchmark::State& state, Session& session) {
        const std::string path = (std::filesystem::temp_directory_path() /
                                  ("diredoz-bench-" + std::to_string(session.pins) + "-" +
                                   std::to_string(static_cast<long long>(::getpid())) + ".json"))
                                     .string();
        Designio::WriteDesignFile(path, *session.design->model);
        DropGrid(session);
        for (auto _ : state) {
            auto core = std::make_shared<VxengineCore>();
            auto model = Vxmodel::VxModel::Get(core);
            const auto start = Clock::now();
            Designio::ReadDesignFile(path, *model);
            auto grid = DiRedoz::GetModel(core);
            grid->Syncronize(true);
            auto layout = FedLayout(grid, true);
            state.SetIterationTime(Seconds(start));
            layout.reset();
            grid.reset();
            core->SetModel(typeid(DiRedoz).name(), nullptr);
        }
        std::remove(path.c_str());
        SetBaselineCounters(state, Baseline(session, kNetLayoutColumns, 0));
    };
}

Workload Move(std::size_t size) {
    return [=](benchmark::State& state, Session& session) {
        const std::size_t edited = BatchPins(session, size);
        TimedBatches(state, session, [&]() {
            std::vector<
                std::pair<std::shared_ptr<Vxmodel::VxPinBase>, std::shared_ptr<Vxmodel::VxNetBase>>>
                moves;
            const auto& order = session.moveOrder;
            const auto& pins = session.design->gridPins;
            while (moves.size() < edited) {
                auto pin = pins[order[session.moveCursor++ % order.size()]].lock();
                auto other =
                    pins[order[(session.moveCursor + order.size() / 2) % order.size()]].lock();
                auto net = other->GetNet().lock();
                if (net && net != pin->GetNet().lock()) {
                    moves.emplace_back(pin, net);
                }
            }
            return [moves](Vxmodel::VxModel& model) {
                for (const auto& move : moves) {
                    model.Connect(move.first, move.second);
                }
            };
        });
        SetBatchCounters(state, session, edited);
    };
}

/// Renames nets: one net for about four pins edited.
Workload Rename(std::size_t size) {
    return [=](benchmark::State& state, Session& session) {
        const std::size_t nets = std::max<std::size_t>(1, BatchPins(session, size) / 4);
        TimedBatches(state, session, [&]() {
            std::vector<std::pair<std::shared_ptr<Vxmodel::VxNetBase>, std::string>> renames;
            const auto& all = session.design->nets;
            for (std::size_t k = 0; k < nets; ++k) {
                if (session.netCursor >= all.size()) {
                    session.netCursor = session.design->largeNets;
                }
                renames.emplace_back(all[session.netCursor++],
                                     (k % 2 ? "Renamed_" : "rENAMED_") +
                                         std::to_string(session.serial++));
            }
            return [renames](Vxmodel::VxModel& model) {
                for (const auto& rename : renames) {
                    model.RenameNet(rename.first, rename.second);
                }
            };
        });
        SetBatchCounters(state, session, nets * 4);
    };
}

/// The edit that adds instances with `pins` pins in all, each pin on an existing net.
std::function<void(Vxmodel::VxModel&)> AddInstancesEdit(Session& session, std::size_t pins) {
    auto& batches = session.addedBatches[pins];
    batches.emplace_back();
    const std::size_t batch = batches.size() - 1;
    const std::size_t first = session.serial;
    session.serial += pins;
    return [&session, pins, batch, first](Vxmodel::VxModel& model) {
        const auto& order = session.moveOrder;
        const auto& gridPins = session.design->gridPins;
        std::shared_ptr<Vxmodel::VxInstance> instance;
        for (std::size_t k = 0; k < pins; ++k) {
            if (k % DesignShape::kPinsPerInstance == 0) {
                instance = model.AddInstance("u_Added_" + std::to_string(first + k));
                session.addedBatches[pins][batch].push_back(instance);
            }
            auto pin = model.AddScalarPin(instance, "p" + std::to_string(k),
                                          k % 3 == 0 ? Vxmodel::VxDirection::Output
                                                     : Vxmodel::VxDirection::Input);
            auto other = gridPins[order[(first + k * 31) % order.size()]].lock();
            if (auto net = other->GetNet().lock()) {
                model.Connect(pin, net);
            }
        }
    };
}

/// The edit that removes the instances of the last batch added with `pins` pins.
std::function<void(Vxmodel::VxModel&)> RemoveInstancesEdit(Session& session, std::size_t pins) {
    auto& batches = session.addedBatches[pins];
    auto instances = std::move(batches.back());
    batches.pop_back();
    return [instances](Vxmodel::VxModel& model) {
        for (const auto& instance : instances) {
            model.RemoveInstance(instance);
        }
    };
}

Workload AddInstances(std::size_t size) {
    return [=](benchmark::State& state, Session& session) {
        const std::size_t pins = BatchPins(session, size);
        TimedBatches(state, session, [&]() { return AddInstancesEdit(session, pins); });
        SetBatchCounters(state, session, pins);
    };
}

/// Removes instances added by the add workload (adding them first, untimed, when there are
/// none left).
Workload RemoveInstances(std::size_t size) {
    return [=](benchmark::State& state, Session& session) {
        const std::size_t pins = BatchPins(session, size);
        TimedBatches(state, session, [&]() {
            if (session.addedBatches[pins].empty()) {
                Vxmodel::VxUpdateBatch batch(*session.design->model);
                AddInstancesEdit(session, pins)(*session.design->model);
            }
            return RemoveInstancesEdit(session, pins);
        });
        SetBatchCounters(state, session, pins);
    };
}

/// Every pin of the large nets moves in one batch: the pins of each go to the next one.
void MassMove(benchmark::State& state, Session& session) {
    std::size_t edited = 0;
    TimedBatches(state, session, [&]() {
        const auto& nets = session.design->nets;
        const std::size_t large = session.design->largeNets;
        std::vector<
            std::pair<std::shared_ptr<Vxmodel::VxPinBase>, std::shared_ptr<Vxmodel::VxNetBase>>>
            moves;
        for (std::size_t i = 0; i < large; ++i) {
            const auto& to = nets[(i + 1) % large];
            for (const auto& weak : nets[i]->GetPins()) {
                if (auto pin = weak.lock()) {
                    moves.emplace_back(pin, to);
                }
            }
        }
        edited = moves.size();
        return [moves](Vxmodel::VxModel& model) {
            for (const auto& move : moves) {
                model.Connect(move.first, move.second);
            }
        };
    });
    SetBatchCounters(state, session, edited);
}

/// The view of the first horizontal field of the kind in the layout.
std::shared_ptr<Diredoz::GxFieldView> FilterOf(const std::shared_ptr<GxLayout>& layout,
                                               GxField::FieldType type) {
    auto field = GxLayout::GetFieldByType(type, layout->GetHorizontalFields());
    if (!field) {
        throw std::logic_error("the default layout has no field of the kind");
    }
    return std::make_shared<Diredoz::GxFieldView>(field);
}

/// Sorting the buckets of one field: the filter's ToggleSort, or the layout's Sort of the kind.
Workload Sorting(bool netLayout, GxField::FieldType type, bool toggle) {
    return [=](benchmark::State& state, Session& session) {
        WarmUp(session);
        const auto& layout = netLayout ? session.netLayout : session.instanceLayout;
        auto filter = FilterOf(layout, type);
        for (auto _ : state) {
            const auto start = Clock::now();
            if (toggle) {
                filter->ToggleSort();
            } else {
                layout->Sort(type);
            }
            state.SetIterationTime(Seconds(start));
        }
        SetBaselineCounters(
            state, Baseline(session, {type == GxField::Net ? "net" : "instance"}, 0, true));
    };
}

/// Collapsing every bucket of one field; expanding again is not timed.
Workload Collapse(bool netLayout, GxField::FieldType type) {
    return [=](benchmark::State& state, Session& session) {
        WarmUp(session);
        auto filter = FilterOf(netLayout ? session.netLayout : session.instanceLayout, type);
        for (auto _ : state) {
            const auto start = Clock::now();
            filter->CollapseAll("");
            state.SetIterationTime(Seconds(start));
            filter->ExpandAll();
        }
        SetBaselineCounters(
            state, Baseline(session, {type == GxField::Net ? "net" : "instance"}, 0, true));
    };
}

SavedLayout& GetSavedLayout(Session& session) {
    WarmUp(session);
    std::unique_ptr<SavedLayout>& saved = session.saved;
    if (!saved) {
        saved = std::make_unique<SavedLayout>();
        saved->layout = FedLayout(session.grid, true);
        saved->hidden = std::make_shared<Diredoz::GxPinSet>();
        std::size_t index = 0;
        const std::shared_ptr<Diredoz::GxPinSet> enabled = saved->layout->GetEnabledPins();
        for (const auto& pin : *enabled) {
            if (index++ % 10 == 0) {
                saved->hidden->insert(pin);
            }
        }
        saved->layout->HideLeftPins(saved->hidden);
        saved->layoutText = saved->layout->ToXML();
        saved->filterText = saved->layout->GetFilterXML();
    }
    return *saved;
}

/// Saving and restoring a layout (ToXML, FromXML) and its hidden-pin text (GetFilterXML, and
/// HideUsingFilter on the layout with every pin shown again).
enum class SaveStep { LayoutText, ReadLayout, FilterText, HideByText };

Workload SaveRestore(SaveStep step) {
    return [=](benchmark::State& state, Session& session) {
        SavedLayout& saved = GetSavedLayout(session);
        for (auto _ : state) {
            if (step == SaveStep::HideByText) {
                saved.layout->ResetLeftPins();
            }
            const auto start = Clock::now();
            switch (step) {
            case SaveStep::LayoutText:
                benchmark::DoNotOptimize(saved.layout->ToXML());
                break;
            case SaveStep::ReadLayout:
                benchmark::DoNotOptimize(GxLayout::FromXML(session.grid, saved.layoutText));
                break;
            case SaveStep::FilterText:
                benchmark::DoNotOptimize(saved.layout->GetFilterXML());
                break;
            case SaveStep::HideByText:
                saved.layout->HideUsingFilter(saved.filterText);
                break;
            }
            state.SetIterationTime(Seconds(start));
        }
        state.counters["hidden"] = static_cast<double>(saved.hidden->size());
    };
}

// Registration --------------------------------------------------------------------------------

/// Registers the workload at the size; iterations scale down with the size.
void Register(const std::string& name, std::size_t pins, std::int64_t iterations, Workload workload,
              int repetitions = 0) {
    auto* bench = benchmark::RegisterBenchmark(
        (name + "/" + std::to_string(pins)).c_str(), [pins, workload](benchmark::State& state) {
            Session& session = GetSession(pins);
            workload(state, session);
            state.counters["pins"] = static_cast<double>(session.pins);
        });
    bench->UseManualTime()
        ->Unit(benchmark::kMicrosecond)
        ->Iterations(std::max<std::int64_t>(1, iterations));
    if (repetitions > 0) {
        bench->Repetitions(repetitions);
    }
}

void RegisterAll(std::size_t pins) {
    const auto scaled = [pins](std::int64_t at10k) {
        return std::max<std::int64_t>(1, at10k * 10000 / static_cast<std::int64_t>(pins));
    };
    Register("memory/stages", pins, 1, MemoryStages, 1);
    Register("cold/sync", pins, scaled(4), Cold(true, false, false));
    Register("cold/net_layout", pins, scaled(4), Cold(false, true, false));
    Register("cold/instance_layout", pins, scaled(4), Cold(false, false, true));
    Register("cold/sync+net_layout", pins, scaled(4), Cold(true, true, false));
    Register("cold/sync+instance_layout", pins, scaled(4), Cold(true, false, true));
    Register("cold/read+sync+net_layout", pins, scaled(4), ReadSyncNetLayout());
    Register("cold/all", pins, scaled(4), Cold(true, true, true));
    // Small batches run 50 times at 10k pins and at least 5 times; the larger ones fewer.
    const std::int64_t small = std::max<std::int64_t>(5, scaled(50));
    const std::int64_t large = pins >= 1000000 ? 2 : 5;
    const std::pair<const char*, std::size_t> sizes[] = {{"1", 1}, {"16", 16}, {"1%", 0}};
    for (const auto& size : sizes) {
        const std::int64_t iterations = size.second == 0 ? large : small;
        const std::string suffix = std::string("/") + size.first;
        Register("incr/move" + suffix, pins, iterations, Move(size.second));
        Register("incr/rename_net" + suffix, pins, iterations, Rename(size.second));
        Register("incr/add_instances" + suffix, pins, iterations, AddInstances(size.second));
        Register("incr/remove_instances" + suffix, pins, iterations, RemoveInstances(size.second));
    }
    Register("incr/mass_move", pins, large, MassMove);
    const std::int64_t sorts = pins >= 1000000 ? 3 : 10;
    Register("sort/toggle_net", pins, sorts, Sorting(true, GxField::Net, true));
    Register("sort/layout_net", pins, sorts, Sorting(true, GxField::Net, false));
    Register("sort/toggle_instance", pins, sorts, Sorting(false, GxField::Instance, true));
    Register("sort/layout_instance", pins, sorts, Sorting(false, GxField::Instance, false));
    Register("sort/collapse_all_net", pins, sorts, Collapse(true, GxField::Net));
    Register("sort/collapse_all_instance", pins, sorts, Collapse(false, GxField::Instance));
    Register("save/layout_to_xml", pins, sorts, SaveRestore(SaveStep::LayoutText));
    Register("save/layout_from_xml", pins, sorts, SaveRestore(SaveStep::ReadLayout));
    Register("save/get_filter_xml", pins, sorts, SaveRestore(SaveStep::FilterText));
    Register("save/hide_using_filter", pins, sorts, SaveRestore(SaveStep::HideByText));
}

/// Takes --pins=A,B,... out of the arguments; 10000 when absent.
std::vector<std::size_t> TakePinCounts(int& argc, char** argv) {
    std::vector<std::size_t> counts;
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--pins=", 0) != 0) {
            argv[kept++] = argv[i];
            continue;
        }
        std::string list = arg.substr(7);
        for (std::size_t at = 0; at <= list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            const std::string item = list.substr(at, comma - at);
            char* end = nullptr;
            const unsigned long long value = std::strtoull(item.c_str(), &end, 10);
            if (item.empty() || *end != '\0' || value == 0) {
                throw std::invalid_argument("--pins takes positive integers: " + arg);
            }
            counts.push_back(static_cast<std::size_t>(value));
            at = comma + 1;
        }
    }
    argc = kept;
    if (counts.empty()) {
        counts.push_back(10000);
    }
    return counts;
}

}  // namespace

}  // namespace DiredozBench

int main(int argc, char** argv) {
    try {
        for (const std::size_t pins : DiredozBench::TakePinCounts(argc, argv)) {
            DiredozBench::RegisterAll(pins);
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.what());
        return 2;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    DiredozBench::current.reset();
    return 0;
}
