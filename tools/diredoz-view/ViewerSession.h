// The viewer's session: a design or netlist loaded as the command-line host loads it, one
// layout fed by the library's grid client and shown by a Qt grid model, the edits of an edits
// file applied batch by batch, and the layout and hidden-pin texts saved and restored.
#pragma once

#include "GridSession.h"

#include "EditsFile.h"
#include "GxGridModel.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace DiredozView {

/// What the viewer opens, with the host's options.
struct ViewerOptions {
    std::string input;           // a design file or a synthesis netlist
    std::string top;             // the netlist module to show; empty for the marked top
    bool noPrimitives = false;   // leave out a netlist's primitive cells
    std::string layout = "net";  // net, instance, or a saved layout text
    bool drc = false;            // a default layout gets the design-rule column
    std::string hidden;          // a saved hidden-pin text to apply after loading
    std::string edits;           // an edits file whose batches are applied one at a time
    /// A default layout with more left pins than this opens with the buckets of its first
    /// row field collapsed, so that only their rows are read; 0 never collapses.
    std::size_t foldAbove = 5000;
};

/// A loaded design and the grid the viewer shows. Bad input (the design, the layout, the
/// hidden-pin text or the edits file) throws with a message that names the file.
class ViewerSession {
public:
    explicit ViewerSession(const ViewerOptions& options);
    ~ViewerSession();
    ViewerSession(const ViewerSession&) = delete;
    ViewerSession& operator=(const ViewerSession&) = delete;

    const ViewerOptions& GetOptions() const { return options_; }
    /// The model of the grid; it follows every design edit. Replaced by UseLayout.
    DiredozQt::GxGridModel& GetModel() { return *model_; }
    const std::shared_ptr<Diredoz::GxLayout>& GetLayout() const { return layout_; }
    Vxmodel::VxModel& GetDesign() { return *session_.design; }
    /// The name of the design's top instance.
    std::string GetTopName() const;
    /// The fields whose buckets were collapsed on opening because the grid is large.
    bool OpenedFolded() const { return folded_; }

    /// The batches of the edits file, and the index of the next one to apply.
    std::size_t GetBatchCount() const { return batches_.size(); }
    std::size_t GetNextBatch() const { return next_; }
    /// Applies the next batch as one update of the design; the model follows through the grid
    /// client. False when no batch is left. A batch the design refuses leaves the design as it
    /// was, is passed over, and throws Designio::DesignError naming its line.
    bool ApplyNextBatch();

    /// Hides the rows of every net that a row stands for: a pin row's net (or the pin alone
    /// when it has none), and for a group the nets of all its pins, folded ones too. Answers
    /// the number of left pins hidden.
    std::size_t HideNets(const std::vector<const DiredozQt::GxGridRow*>& rows);
    /// Shows again every pin hidden on either axis.
    void ShowAllPins();

    /// The layout text and the hidden-pin text, as the host saves them.
    std::string GetLayoutText() const;
    std::string GetHiddenText() const;
    /// A layout read from a layout text and bound to the grid; a bad text throws and changes
    /// nothing.
    std::shared_ptr<Diredoz::GxLayout> ReadLayout(const std::string& text) const;
    /// Shows this layout from now on: the client feeds it the grid's pins and a new model
    /// shows it. Answers the old model, which no longer follows anything, so that a view can
    /// take the new model before the old one goes.
    std::unique_ptr<DiredozQt::GxGridModel> UseLayout(std::shared_ptr<Diredoz::GxLayout> layout);
    /// Hides the pins a hidden-pin text names (a bad text throws and hides nothing).
    void RestoreHidden(const std::string& text);

private:
    std::unique_ptr<DiredozQt::GxGridModel> MakeModel();

    ViewerOptions options_;
    DiredozGrid::Session session_;                   // design, grid model and client
    std::shared_ptr<Diredoz::GxLayout> layout_;      // the layout shown
    std::vector<Designio::EditBatch> batches_;       // the edits file's batches
    std::size_t next_ = 0;                           // the next batch to apply
    bool folded_ = false;                            // collapsed on opening
    std::unique_ptr<DiredozQt::GxGridModel> model_;  // shows layout_; goes before the client
};

/// The pins under a group row, folded ones too: the shown pins of its bucket whose values on
/// the levels above are those of the groups above it. A pin row gives its own pin.
std::vector<std::shared_ptr<Diredoz::GxPin>> PinsOfRow(Diredoz::GxLayout& layout,
                                                       const DiredozQt::GxGridRow& row);

}  // namespace DiredozView
