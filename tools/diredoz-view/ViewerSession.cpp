// The viewer's session: loading as the host does, the grid client and the model, the edits
// batch by batch, hiding nets, and the saved texts.
#include "ViewerSession.h"

#include "layout/GxFieldView.h"
#include "layout/GxLayout.h"
#include "model/GxPin.h"
#include "model/GxPinSet.h"

#include <set>
#include <stdexcept>

namespace DiredozView {

using Diredoz::GxFieldView;
using Diredoz::GxLayout;
using Diredoz::GxPin;
using DiredozQt::GxGridRow;

ViewerSession::ViewerSession(const ViewerOptions& options) : options_(options) {
    session_.Load(options_.input, options_.top, !options_.noPrimitives);
    // Edits are read whole before anything is shown, so that a bad line stops at once.
    if (!options_.edits.empty()) {
        batches_ = Designio::ReadEdits(options_.edits);
    }
    // As the host does: the grid model comes to the loaded design, and its first
    // synchronisation announces every pin to the layout the client follows.
    session_.StartGrid();
    layout_ = session_.OpenLayout(options_.layout, options_.drc);
    session_.follower->SetLayout(layout_);
    session_.grid->Syncronize(true);
    if (!options_.hidden.empty()) {
        const std::string text = DiredozGrid::ReadTextFile(options_.hidden);
        try {
            layout_->HideUsingFilter(text);
        } catch (const std::exception& error) {
            throw std::runtime_error(options_.hidden + ": not a hidden-pin text (" + error.what() +
                                     ")");
        }
    }
    // A large grid opens with its first row field collapsed: the model then reads the rows
    // of a group when a view opens it. A saved layout keeps its own collapsed buckets.
    const bool defaultLayout = options_.layout == "net" || options_.layout == "instance";
    const Diredoz::GxFieldArray& fields = layout_->GetHorizontalFields();
    if (defaultLayout && options_.foldAbove > 0 && fields && !fields->empty() &&
        layout_->GetLeftPins()->size() > options_.foldAbove) {
        GxFieldView(fields->front()).CollapseAll("");
        folded_ = true;
    }
    MakeModel();
}

ViewerSession::~ViewerSession() = default;

std::unique_ptr<DiredozQt::GxGridModel> ViewerSession::MakeModel() {
    auto model = std::make_unique<DiredozQt::GxGridModel>(layout_, session_.follower.get());
    model->SetFoldedExpandable(true);
    model_.swap(model);
    return model;
}

std::string ViewerSession::GetTopName() const {
    const auto top = session_.design->GetTopInstance();
    return top ? top->GetName() : std::string();
}

bool ViewerSession::ApplyNextBatch() {
    if (next_ >= batches_.size()) {
        return false;
    }
    // A refused batch leaves the design as it was; the next call goes on with the one after.
    const Designio::EditBatch& batch = batches_[next_++];
    Designio::ApplyBatch(*session_.design, batch);
    return true;
}

std::vector<std::shared_ptr<GxPin>> PinsOfRow(GxLayout& layout, const GxGridRow& row) {
    if (row.kind == GxGridRow::Pin) {
        return row.pin ? std::vector<std::shared_ptr<GxPin>>{row.pin}
                       : std::vector<std::shared_ptr<GxPin>>{};
    }
    const Diredoz::GxFieldArray& fields = layout.GetHorizontalFields();
    if (!fields || row.level >= fields->size()) {
        return {};
    }
    const GxFieldView field((*fields)[row.level]);
    const auto bucket = field.FindBucket(row.value);
    if (!bucket) {
        return {};
    }
    // The groups above, each as its field and its bucket's place in display order.
    std::vector<std::pair<GxFieldView, int>> above;
    for (const GxGridRow* group = row.parent; group; group = group->parent) {
        if (group->level < fields->size()) {
            GxFieldView view((*fields)[group->level]);
            const int order = view.GetBucketOrder(group->value);
            above.emplace_back(std::move(view), order);
        }
    }
    std::vector<std::shared_ptr<GxPin>> pins;
    for (const auto& pin : bucket->GetShownPins()) {
        bool under = true;
        for (const auto& [view, order] : above) {
            if (view.GetBucketOrder(view.GetField()->GetPinValue(pin)) != order) {
                under = false;
                break;
            }
        }
        if (under) {
            pins.push_back(pin);
        }
    }
    return pins;
}

std::size_t ViewerSession::HideNets(const std::vector<const GxGridRow*>& rows) {
    std::set<const Vxmodel::VxNetBase*> nets;
    auto hidden = std::make_shared<Diredoz::GxPinSet>();
    std::vector<std::shared_ptr<Vxmodel::VxNetBase>> held;  // the nets stay while compared
    for (const GxGridRow* row : rows) {
        if (!row) {
            continue;
        }
        for (const auto& pin : PinsOfRow(*layout_, *row)) {
            if (auto net = pin->GetNet()) {
                nets.insert(net.get());
                held.push_back(std::move(net));
            } else {
                hidden->insert(pin);  // a pin on no net is a net of its own
            }
        }
    }
    for (const auto& pin : *layout_->GetLeftPins()) {
        const auto net = pin->GetNet();
        if (net && nets.count(net.get()) != 0) {
            hidden->insert(pin);
        }
    }
    const std::size_t count = hidden->size();
    if (count > 0) {
        layout_->HideLeftPins(hidden);
        model_->Refresh();
    }
    return count;
}

void ViewerSession::ShowAllPins() {
    layout_->ResetLeftPins();
    layout_->ResetTopPins();
    model_->Refresh();
}

std::string ViewerSession::GetLayoutText() const {
    return layout_->ToXML();
}

std::string ViewerSession::GetHiddenText() const {
    return layout_->GetFilterXML();
}

std::shared_ptr<GxLayout> ViewerSession::ReadLayout(const std::string& text) const {
    return GxLayout::FromXML(session_.grid, text);
}

std::unique_ptr<DiredozQt::GxGridModel> ViewerSession::UseLayout(std::shared_ptr<GxLayout> layout) {
    if (!layout) {
        throw std::invalid_argument("no layout to show");
    }
    // The old model stops following the client before its layout does.
    std::unique_ptr<DiredozQt::GxGridModel> old = std::move(model_);
    session_.follower->RemoveListener(old.get());
    session_.follower->RemoveLayout(layout_);
    layout_ = std::move(layout);
    session_.follower->AddLayout(layout_, true);
    MakeModel();
    return old;
}

void ViewerSession::RestoreHidden(const std::string& text) {
    layout_->HideUsingFilter(text);
    model_->Refresh();
}

}  // namespace DiredozView
