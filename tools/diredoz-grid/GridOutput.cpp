// Text, CSV, JSON and HTML renderings of a grid view, each written in one pass over the rows.
#include "GridOutput.h"
#include "SafeText.h"

#include "model/GxPin.h"

#include "JsonText.h"

#include <algorithm>

namespace DiredozGrid {

using Diredoz::GxGridColumn;
using Diredoz::GxGridRow;

namespace {

/// A JSON string of the text, which is always valid UTF-8.
std::string JsonString(const std::string& text) {
    return Designio::JsonQuote(ValidUtf8(text));
}

const char* JsonBool(bool value) {
    return value ? "true" : "false";
}

/// Text of a page: control characters written out, markup characters escaped.
std::string HtmlText(const std::string& text) {
    std::string out;
    // Printable runs first, so the escaping applies to the text as the page shows it.
    for (char c : Printable(text)) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

/// The short form of a direction that the text format shows.
std::string ShortDirection(const std::string& direction) {
    // input and output shrink to in and out, and unknown becomes ?. Any other text, inout
    // included, stays as given; the five characters of inout just fill the text format's direction
    // column.
    if (direction == "input") {
        return "in";
    }
    if (direction == "output") {
        return "out";
    }
    return direction == "unknown" ? "?" : direction;
}

/// The rows a page or a listing shows: the groups and the pins of the tree.
std::size_t RowCount(const GridView& grid) {
    // Unlike projection.pinRows, this counts group rows too.
    return grid.rows.size();
}

/// Printable text padded or cut in the middle to width characters.
std::string Fit(const std::string& text, std::size_t width) {
    std::string fitted = MiddleCut(text, width);
    const std::size_t columns = Columns(fitted);
    // Fit pads with spaces up to width as Columns measures it, so a text that measures width or
    // more gets no padding.
    return fitted + std::string(width > columns ? width - columns : 0, ' ');
}

void WriteField(std::string& out, const FieldView& field, const std::string& indent) {
    // The field is written as one JSON object: its name and settings, then the collapsed keys on
    // one line, then one bucket per line.
    out += indent + "{\"name\": " + JsonString(field.name) +
           ", \"type\": " + std::to_string(field.type) +
           ", \"order\": " + std::to_string(field.order) +
           ", \"ascending\": " + JsonBool(field.ascending) +
           ", \"state\": " + JsonString(field.state) + ",\n" + indent + " \"collapsed\": [";
    for (std::size_t i = 0; i < field.collapsedKeys.size(); ++i) {
        out += (i ? ", " : "") + JsonString(field.collapsedKeys[i]);
    }
    out += "],\n" + indent + " \"buckets\": [";
    for (std::size_t i = 0; i < field.buckets.size(); ++i) {
        const BucketView& b = field.buckets[i];
        out += (i ? ",\n" : "\n") + indent + "  {\"value\": " + JsonString(b.value) +
               ", \"order\": " + std::to_string(b.order) + ", \"pins\": " + std::to_string(b.pins) +
               ", \"shown\": " + std::to_string(b.shown) + ", \"enabled\": " + JsonBool(b.enabled) +
               ", \"partlyEnabled\": " + JsonBool(b.partlyEnabled) + "}";
    }
    // An empty bucket list closes as [] on the same line; otherwise the closing bracket goes on
    // its own line under the field's indent.
    out += (field.buckets.empty() ? "" : "\n" + indent + " ") + "]}";
}

/// The head of both JSON forms: format, version, design and layout.
void WriteJsonHead(std::string& out, const GridView& grid, const GridSource& source,
                   const char* format) {
    // The object is left open: each caller appends its own members and the closing brace. The
    // format name is what tells the two JSON forms apart.
    out += "{\n  \"format\": \"" + std::string(format) + "\",\n  \"version\": 2,\n" +
           "  \"design\": {\"input\": " + JsonString(source.input) +
           ", \"top\": " + JsonString(source.top) + "},\n" +
           "  \"layout\": {\"name\": " + JsonString(grid.LayoutName()) +
           ", \"netView\": " + JsonBool(grid.netView) + "},\n";
}

/// A pin's facts as JSON members, without braces.
std::string PinMembers(const GxGridRow& row) {
    // row.pin is dereferenced without a check, so callers pass only pin rows. Direction, driver
    // and constant come from the row, and the rest comes from the pin.
    const Diredoz::GxPin& pin = *row.pin;
    return "\"pin\": " + JsonString(row.value) +
           ", \"instance\": " + JsonString(pin.GetInstanceName()) +
           ", \"name\": " + JsonString(pin.GetName()) +
           ", \"net\": " + JsonString(pin.GetNetName()) +
           ", \"direction\": " + JsonString(row.direction) +
           ", \"driver\": " + JsonBool(row.driver) +
           ", \"width\": " + JsonString(pin.GetBusWidth()) +
           ", \"slice\": " + JsonString(pin.GetSlice()) +
           ", \"constant\": " + JsonString(row.constant);
}

}  // namespace

std::string RenderText(const GridView& grid, const GridSource& source, std::size_t width) {
    const auto& columns = grid.Columns();
    // The header counts pin rows from the projection, not the group rows that the listing also
    // shows.
    std::string out = "Layout " + Printable(grid.LayoutName()) + " of " + Printable(source.top) +
                      " (" + Printable(source.input) +
                      "): " + std::to_string(grid.projection.pinRows) + " pin rows, " +
                      std::to_string(columns.size()) + " columns";
    // The folded count appears only when some pins sit in collapsed groups.
    if (grid.projection.foldedPins) {
        out += ", " + std::to_string(grid.projection.foldedPins) + " pins in collapsed groups";
    }
    out += "\n";

    // The label column takes what the longest pin label needs, up to a third of the width
    // (at least 40 characters); then the direction; the columns share the rest, each as wide
    // as its name and its cells need, up to 16. Names are measured in characters, as they are
    // shown: control characters written out.
    const std::size_t labelCap = std::max<std::size_t>(40, width / 3);
    // Only pin rows widen the label column, by their text plus two spaces per level. Group lines
    // are printed unpadded below and may run past it.
    std::size_t labelWidth = 8;
    for (const GxGridRow* row : grid.rows) {
        if (row->kind == GxGridRow::Pin) {
            labelWidth = std::max(labelWidth, 2 * row->level + Columns(Printable(row->value)));
        }
    }
    labelWidth = std::min(labelWidth, labelCap);
    constexpr std::size_t kDirectionWidth = 5;
    std::vector<std::size_t> widths;
    widths.reserve(columns.size());
    // Each column starts from its name's width, at least 1 and at most 16.
    for (const GxGridColumn& column : columns) {
        widths.push_back(
            std::min<std::size_t>(std::max<std::size_t>(Columns(Printable(column.value)), 1), 16));
    }
    for (const GxGridRow* row : grid.rows) {
        for (const Diredoz::GxGridCell& cell : row->cells) {
            // The guard skips a cell whose column index lies past the known columns.
            if (cell.column < widths.size()) {
                widths[cell.column] =
                    std::min<std::size_t>(std::max(widths[cell.column], Columns(cell.text)), 16);
            }
        }
    }
    // Columns are taken left to right while each one, with its three-character separator, still
    // fits. With a label of 20 and a width of 80, used starts at 28, and columns 16 wide take 19
    // each: 47, then 66, and a third would reach 85, so two columns are shown.
    std::size_t shownColumns = 0;
    std::size_t used = labelWidth + 3 + kDirectionWidth;
    while (shownColumns < widths.size() && used + 3 + widths[shownColumns] <= width) {
        used += 3 + widths[shownColumns];
        ++shownColumns;
    }

    out += Fit("", labelWidth) + " | " + Fit("dir", kDirectionWidth);
    for (std::size_t c = 0; c < shownColumns; ++c) {
        out += " | " + Fit(Printable(columns[c].value), widths[c]);
    }
    // The rule is as long as the shown header line.
    out += "\n" + std::string(used, '-') + "\n";
    for (const GxGridRow* row : grid.rows) {
        const std::string indent(2 * row->level, ' ');
        // A group line carries + when collapsed and - when open, and it has no cells.
        if (row->kind == GxGridRow::Group) {
            out += indent + (row->collapsed ? "+ " : "- ") + Printable(row->GetLabel()) + "\n";
            continue;
        }
        out += Fit(indent + Printable(row->value), labelWidth) + " | " +
               Fit(ShortDirection(row->direction), kDirectionWidth);
        // cell walks the row's cells alongside the columns, which needs the cells in ascending
        // column order; RenumberCells restores that order after columns move.
        auto cell = row->cells.begin();
        for (std::size_t c = 0; c < shownColumns; ++c) {
            while (cell != row->cells.end() && cell->column < c) {
                ++cell;
            }
            // A column without a cell for this pin prints blank.
            const bool filled = cell != row->cells.end() && cell->column == c;
            out += " | " + Fit(filled ? Printable(cell->text) : std::string(), widths[c]);
        }
        out += "\n";
    }
    // Columns that do not fit are counted in a note instead of being cut.
    if (shownColumns < columns.size()) {
        out += "(" + std::to_string(columns.size() - shownColumns) +
               " more columns do not fit; --format csv, json or html show them all)\n";
    }
    return out;
}

std::string RenderCsv(const GridView& grid) {
    const auto& columns = grid.Columns();
    std::string out;
    // The reserve is only an estimate; the string grows past it as needed.
    out.reserve(grid.rows.size() * (columns.size() + 48));  // a comma per column, and names
    for (const FieldView& field : grid.rowFields) {
        // The header has one column per row field, then Pin and Direction, then one column per
        // grid column.
        out += CsvCell(field.name) + ",";
    }
    out += "Pin,Direction";
    for (const GxGridColumn& column : columns) {
        out += "," + CsvCell(column.value);
    }
    out += "\n";
    // groups holds the current group label at each level, so every pin line repeats the path of
    // groups above it.
    std::vector<std::string> groups(grid.rowFields.size());
    const auto writeGroups = [&](std::size_t through) {
        for (std::size_t level = 0; level < groups.size(); ++level) {
            out += (level < through ? CsvCell(groups[level]) : std::string()) + ",";
        }
    };
    for (const GxGridRow* row : grid.rows) {
        if (row->kind == GxGridRow::Group) {
            // A new group clears the deeper levels, so a pin under it does not inherit labels from
            // the previous branch. A group deeper than the row fields is not recorded.
            if (row->level < groups.size()) {
                groups[row->level] = row->display;
                for (std::size_t level = row->level + 1; level < groups.size(); ++level) {
                    groups[level].clear();
                }
            }
            // A collapsed group stands in for its pins with one line. The line holds its path
            // through its own level, the pin count in the Pin cell, and empty Direction and column
            // cells, so it has as many fields as the header.
            if (row->collapsed) {
                writeGroups(row->level + 1);
                out += CsvCell("(" + std::to_string(row->pins) + " pins collapsed)") + ",";
                out.append(columns.size(), ',');
                out += "\n";
            }
            // An open group writes no line of its own; its pins carry its label.
            continue;
        }
        writeGroups(groups.size());
        out += CsvCell(row->value) + "," + CsvCell(row->direction);
        // next is the column after the last one written. For cells in columns 0 and 2 of four
        // columns, one comma comes before column 0 and two commas before column 2; next then
        // becomes 3, and one trailing comma fills column 3.
        std::size_t next = 0;
        for (const Diredoz::GxGridCell& cell : row->cells) {
            out.append(cell.column + 1 - next, ',');
            out += CsvCell(cell.text);
            next = cell.column + 1;
        }
        // min keeps the count from going below zero if next runs past the last column.
        out.append(columns.size() - std::min(next, columns.size()), ',');
        out += "\n";
    }
    return out;
}

std::string RenderCsvLong(const GridView& grid) {
    // One line per pin in a fixed set of columns; group rows and the grid columns are left out.
    std::string out = "Pin,Net,Instance,Port,Slice,Direction,Width,Constant,Driver\n";
    for (const GxGridRow* row : grid.rows) {
        if (row->kind != GxGridRow::Pin) {
            continue;
        }
        const Diredoz::GxPin& pin = *row->pin;
        // Slice and width come from the pin, while direction, constant and driver come from the
        // row.
        out += CsvCell(row->value) + "," + CsvCell(pin.GetNetName()) + "," +
               CsvCell(pin.GetInstanceName()) + "," + CsvCell(pin.GetName()) + "," +
               CsvCell(pin.GetSlice()) + "," + CsvCell(row->direction) + "," +
               CsvCell(pin.GetBusWidth()) + "," + CsvCell(row->constant) + "," +
               (row->driver ? "yes" : "no") + "\n";
    }
    return out;
}

std::string RenderJson(const GridView& grid, const GridSource& source) {
    const auto& columns = grid.Columns();
    std::string out;
    WriteJsonHead(out, grid, source, "diredoz-grid");
    // rows counts groups and pins, while pinRows counts only pins.
    out += "  \"summary\": {\"pinRows\": " + std::to_string(grid.projection.pinRows) +
           ", \"rows\": " + std::to_string(RowCount(grid)) +
           ", \"columns\": " + std::to_string(columns.size()) +
           ", \"collapsedPins\": " + std::to_string(grid.projection.foldedPins) +
           "},\n  \"rowFields\": [";
    for (std::size_t i = 0; i < grid.rowFields.size(); ++i) {
        out += i ? ",\n" : "\n";
        WriteField(out, grid.rowFields[i], "    ");
    }
    out += "\n  ],\n  \"columnField\":\n";
    WriteField(out, grid.columnField, "    ");
    out += ",\n  \"columns\": [";
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const GxGridColumn& c = columns[i];
        out += (i ? ",\n" : "\n") + std::string("    {\"index\": ") + std::to_string(i) +
               ", \"value\": " + JsonString(c.value) + ", \"order\": " + std::to_string(c.order) +
               ", \"pins\": " + std::to_string(c.pins) + "}";
    }
    out += "\n  ],\n  \"rows\": [";
    bool firstRow = true;
    for (const GxGridRow* row : grid.rows) {
        // A comma is written before every row but the first, so the array has no trailing comma.
        out += firstRow ? "\n    {" : ",\n    {";
        firstRow = false;
        if (row->kind == GxGridRow::Group) {
            out += "\"kind\": \"group\", \"level\": " + std::to_string(row->level) +
                   ", \"field\": " + JsonString(row->field) +
                   ", \"value\": " + JsonString(row->value) +
                   ", \"display\": " + JsonString(row->display) +
                   ", \"collapsed\": " + JsonBool(row->collapsed) +
                   ", \"pins\": " + std::to_string(row->pins);
            // Only net groups list their drivers.
            if (row->netGroup) {
                out += ", \"drivers\": [";
                for (std::size_t d = 0; d < row->drivers.size(); ++d) {
                    out += (d ? ", " : "") + JsonString(row->drivers[d]);
                }
                out += "]";
            }
            out += "}";
            continue;
        }
        // Cells are written as pairs of column index and text, only for the columns that have a
        // cell.
        out += "\"kind\": \"pin\", " + PinMembers(*row) + ", \"cells\": [";
        for (std::size_t c = 0; c < row->cells.size(); ++c) {
            out += (c ? ", " : "") + std::string("{\"column\": ") +
                   std::to_string(row->cells[c].column) +
                   ", \"text\": " + JsonString(row->cells[c].text) + "}";
        }
        out += "]}";
    }
    out += "\n  ]\n}\n";
    return out;
}

std::string RenderJsonLong(const GridView& grid, const GridSource& source) {
    std::string out;
    // This uses the same head as RenderJson under its own format name, then lists only the pins,
    // without groups, fields or cells.
    WriteJsonHead(out, grid, source, "diredoz-grid-pins");
    out += "  \"pins\": [";
    bool first = true;
    for (const GxGridRow* row : grid.rows) {
        if (row->kind != GxGridRow::Pin) {
            continue;
        }
        out += (first ? "\n    {" : ",\n    {") + PinMembers(*row) + "}";
        first = false;
    }
    out += "\n  ]\n}\n";
    return out;
}

namespace {

/// A JSON string for data embedded in a page: control characters written out as the page
/// shows them, and no '<', so that the data cannot end its script element.
std::string PageString(const std::string& text) {
    const std::string quoted = Designio::JsonQuote(Printable(text));
    std::string out;
    out.reserve(quoted.size());
    for (const char c : quoted) {
        if (c == '<') {
            out += "\\u003c";
        } else {
            out += c;
        }
    }
    return out;
}

/// The page's script: it draws the rows and columns in view from the embedded data.
constexpr const char* kPageScript = R"JS((function(){
  var data = JSON.parse(document.getElementById('grid-data').textContent);
  var rows = data.rows, cols = data.columns, n = rows.length;
  var ROW = 20, COL = 104, DIR = 48, PAD = 6, INDENT = 14;
  var scroller = document.getElementById('scroller');
  var head = document.getElementById('head');
  var body = document.getElementById('body');
  var grid = document.getElementById('grid');
  var status = document.getElementById('status');
  var search = document.getElementById('search');
  var probe = document.createElement('span');
  probe.className = 'c';
  probe.style.cssText = 'position:absolute;visibility:hidden;width:auto;padding:0;border:0';
  probe.textContent = 'mmmmmmmmmm';
  document.body.appendChild(probe);
  var CH = probe.getBoundingClientRect().width / 10 || 7.2;
  probe.style.fontWeight = 'bold';
  var BOLD = Math.max(CH, probe.getBoundingClientRect().width / 10 || 7.2);
  document.body.removeChild(probe);
  var GROUP = 900;
  // Where each group's rows end, each row's group, and the label column's width.
  var end = new Int32Array(n), up = new Int32Array(n), stack = [], longest = 8;
  for (var i = 0; i < n; i++) {
    var level = rows[i][1];
    while (stack.length && rows[stack[stack.length - 1]][1] >= level) end[stack.pop()] = i;
    up[i] = stack.length ? stack[stack.length - 1] : -1;
    if (rows[i][0] === 'g') stack.push(i);
    else longest = Math.max(longest, rows[i][2].length + 2 * level);
  }
  while (stack.length) end[stack.pop()] = n;
  var LABEL = Math.round(Math.min(longest, 60) * CH + 2 * PAD + 8);
  var WIDTH = LABEL + DIR + cols.length * COL;
  document.documentElement.style.setProperty('--label', LABEL + 'px');
  var closed = new Uint8Array(n);
  for (var i = 0; i < n; i++) if (rows[i][0] === 'g' && rows[i][3]) closed[i] = 1;
  var visible = [], query = '';

  function esc(t) {
    return String(t).replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;')
                    .replace(/"/g, '&quot;');
  }
  function cut(t, chars) {
    if (chars < 1) return '';
    if (t.length <= chars) return t;
    var head = Math.floor(chars / 2), tail = chars - 1 - head;
    return t.slice(0, head) + '~' + (tail ? t.slice(t.length - tail) : '');
  }
  function rebuild() {
    visible = [];
    if (query) {
      var show = new Uint8Array(n), q = query.toLowerCase();
      for (var i = 0; i < n; i++) {
        if (rows[i][2].toLowerCase().indexOf(q) < 0) continue;
        for (var p = i; p >= 0 && !show[p]; p = up[p]) show[p] = 1;
        if (rows[i][0] === 'g') for (var j = i + 1; j < end[i]; j++) show[j] = 1;
      }
      for (var i = 0; i < n; i++) if (show[i]) visible.push(i);
    } else {
      for (var i = 0; i < n;) {
        visible.push(i);
        i = rows[i][0] === 'g' && closed[i] ? end[i] : i + 1;
      }
    }
    body.style.height = visible.length * ROW + 'px';
    grid.setAttribute('data-visible', visible.length);
    status.textContent = (query ? 'matching: ' : '') + visible.length + ' of ' + n + ' rows';
    draw(true);
  }
  var drawn = '';
  function draw(force) {
    var top = scroller.scrollTop, height = scroller.clientHeight;
    var left = scroller.scrollLeft, width = scroller.clientWidth;
    var r0 = Math.max(0, Math.floor(top / ROW) - 4);
    var r1 = Math.min(visible.length, Math.ceil((top + height) / ROW) + 4);
    var c0 = Math.max(0, Math.floor(left / COL) - 1);
    var c1 = Math.min(cols.length, Math.ceil((left + width) / COL) + 1);
    var key = r0 + ',' + r1 + ',' + c0 + ',' + c1;
    if (!force && key === drawn) return;
    drawn = key;
    var spacer = '<div class="c s" style="width:' + (c0 * COL) + 'px"></div>';
    var h = '<div class="c l">' + esc(data.fields) + '</div><div class="c d">dir</div>' + spacer;
    for (var c = c0; c < c1; c++) {
      h += '<div class="c" title="' + esc(cols[c]) + '">' + esc(cut(cols[c], Math.floor((COL - 2 * PAD) / CH))) + '</div>';
    }
    head.innerHTML = h;
    head.style.width = WIDTH + 'px';
    var out = [];
    for (var k = r0; k < r1; k++) {
      var i = visible[k], row = rows[i], level = row[1], group = row[0] === 'g';
      var indent = PAD + INDENT * level;
      // A group's row has no cells: its label may reach over them, up to GROUP pixels.
      var span = group ? Math.max(LABEL + DIR, Math.min(GROUP, WIDTH)) : LABEL;
      var room = Math.floor((span - indent - PAD - (group ? 16 : 0)) / (group ? BOLD : CH));
      var cls = group ? 'row g ' + (closed[i] && !query ? 'shut' : 'open') : 'row p';
      var s = '<div class="' + cls + '" data-i="' + i + '" style="top:' + (k * ROW) + 'px;width:' + WIDTH + 'px">' +
              '<div class="c l" style="padding-left:' + indent + 'px' + (group ? ';width:' + span + 'px' : '') +
              '" title="' + esc(row[2]) + '">' + esc(cut(row[2], room)) + '</div>';
      if (group) {
        out.push(s + '</div>');
        continue;
      }
      s += '<div class="c d">' + esc(row[3]) + '</div>' + spacer;
      var cells = row[5], at = 0;
      while (at < cells.length && cells[at] < c0) at += 2;
      for (var c = c0; c < c1; c++) {
        if (at < cells.length && cells[at] === c) {
          var text = cells[at + 1];
          var kind = row[4] && text.indexOf(row[4]) === 0 ? 'c k' : 'c x';
          s += '<div class="' + kind + '" title="' + esc(text) + '">' + esc(cut(text, Math.floor((COL - 2 * PAD) / CH))) + '</div>';
          at += 2;
        } else {
          s += '<div class="c"></div>';
        }
      }
      out.push(s + '</div>');
    }
    body.innerHTML = out.join('');
  }
  scroller.addEventListener('scroll', function() { draw(false); });
  window.addEventListener('resize', function() { draw(true); });
  body.addEventListener('click', function(event) {
    var label = event.target.closest('.g .l');
    if (!label || query) return;
    var i = +label.parentNode.getAttribute('data-i');
    closed[i] = closed[i] ? 0 : 1;
    rebuild();
  });
  var pending = 0;
  search.addEventListener('input', function() {
    clearTimeout(pending);
    pending = setTimeout(function() { query = search.value.trim(); scroller.scrollTop = 0; rebuild(); }, 120);
  });
  function setAll(value) {
    for (var i = 0; i < n; i++) if (rows[i][0] === 'g' && end[i] > i + 1) closed[i] = value;
    rebuild();
  }
  document.getElementById('collapse-all').addEventListener('click', function() { setAll(1); });
  document.getElementById('expand-all').addEventListener('click', function() { setAll(0); });
  rebuild();
  grid.setAttribute('data-drawn-at', Math.round(performance.now()));
})();
)JS";

}  // namespace

std::string RenderHtml(const GridView& grid, const GridSource& source) {
    const auto& columns = grid.Columns();
    // The data, once: the column names, then each row in grid order, a group as
    // ["g", level, label, collapsed] and a pin as ["p", level, name, direction, constant,
    // [column, text, column, text, ...]].
    std::string fields;
    // Row field names are joined with slashes for the label column's header; with no row fields
    // the header reads Pins.
    for (const FieldView& field : grid.rowFields) {
        fields += (fields.empty() ? "" : " / ") + field.name;
    }
    // Every string goes through PageString, so the data cannot end its script element.
    std::string data =
        "{\"fields\":" + PageString(fields.empty() ? "Pins" : fields) + ",\"columns\":[";
    for (std::size_t c = 0; c < columns.size(); ++c) {
        data += (c ? "," : "") + PageString(columns[c].value);
    }
    data += "],\n\"rows\":[";
    bool first = true;
    for (const GxGridRow* row : grid.rows) {
        data += first ? "\n" : ",\n";
        first = false;
        if (row->kind == GxGridRow::Group) {
            // A group is shown by its label from GetLabel, while the JSON form writes value and
            // display separately.
            data += "[\"g\"," + std::to_string(row->level) + "," + PageString(row->GetLabel()) +
                    "," + (row->collapsed ? "1" : "0") + "]";
            continue;
        }
        // The constant is passed so that the script gives each cell whose text starts with it a
        // different class and color.
        data += "[\"p\"," + std::to_string(row->level) + "," + PageString(row->value) + "," +
                PageString(ShortDirection(row->direction)) + "," + PageString(row->constant) + ",[";
        for (std::size_t c = 0; c < row->cells.size(); ++c) {
            data += (c ? "," : "") + std::to_string(row->cells[c].column) + "," +
                    PageString(row->cells[c].text);
        }
        data += "]]";
    }
    data += "]}";

    std::string out;
    // The data is built first so the page can reserve its size plus room for the markup.
    out.reserve(data.size() + 8192);
    // The style's sizes must match the script's constants: .c is 104 px wide and rows are 20 px
    // high, as COL and ROW are, and .c.d is 48 px, as DIR is. --label starts at 320 px until the
    // script sets it from the longest pin label.
    out += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>" +
           HtmlText(grid.LayoutName() + " - " + source.top) + "</title>\n<style>\n" +
           ":root{--label:320px}\n"
           "body{font-family:sans-serif;font-size:13px;margin:0}\n"
           "header{box-sizing:border-box;height:40px;padding:8px 12px;background:#24405c;"
           "color:#fff;white-space:nowrap;overflow:hidden}\n"
           "header input{margin-left:16px;width:220px}\n"
           "header button{margin-left:6px}\n"
           "#status{margin-left:12px;opacity:.85}\n"
           "#scroller{position:absolute;top:40px;left:0;right:0;bottom:0;overflow:auto}\n"
           "#head{position:sticky;top:0;z-index:3;display:flex;height:22px;"
           "background:#e4e9f0;font-weight:bold}\n"
           "#body{position:relative}\n"
           ".row{position:absolute;left:0;display:flex;height:20px}\n"
           ".c{flex:none;box-sizing:border-box;width:104px;height:100%;padding:0 6px;"
           "overflow:hidden;white-space:pre;font:12px/20px monospace;"
           "border-right:1px solid #ccd;border-bottom:1px solid #ccd}\n"
           "#head .c{line-height:22px;background:#e4e9f0}\n"
           ".c.l{position:sticky;left:0;z-index:2;width:var(--label);background:#f7f8fa}\n"
           ".c.d{position:sticky;left:var(--label);z-index:2;width:48px;background:#f7f8fa}\n"
           "#head .c.l,#head .c.d{background:#e4e9f0}\n"
           ".c.s{padding:0;border:0}\n"
           ".g .c.l{cursor:pointer;font-weight:bold;background:#eef1f5}\n"
           ".g.open .c.l::before{content:'\\25BE  '}\n"
           ".g.shut .c.l::before{content:'\\25B8  '}\n"
           ".c.x{background:#dff0d8}\n"
           ".c.k{background:#fbe7c6}\n"
           "</style>\n</head>\n<body>\n<header>Layout <b>" +
           HtmlText(grid.LayoutName()) + "</b> of <b>" + HtmlText(source.top) + "</b> (" +
           HtmlText(source.input) + "): <span id=\"pin-rows\">" +
           std::to_string(grid.projection.pinRows) + "</span> pin rows, " +
           std::to_string(columns.size()) +
           " columns<input id=\"search\" type=\"search\" placeholder=\"Search names\">"
           "<button id=\"collapse-all\">Collapse all</button>"
           "<button id=\"expand-all\">Expand all</button><span id=\"status\"></span></header>\n"
           "<div id=\"scroller\"><div id=\"grid\"><div id=\"head\"></div>"
           "<div id=\"body\"></div></div></div>\n"
           "<script type=\"application/json\" id=\"grid-data\">";
    // The data sits in a JSON script element, which the browser does not run; the page script
    // reads its text and parses it.
    out += data;
    out += "</script>\n<script>\n";
    // The page script comes after the data and the markup, so the elements it looks up by id
    // already exist. It works out each group's end and parent from the row levels and draws only
    // the rows and columns in view while scrolling. A click on a group's label toggles that group.
    // A search shows the matching rows with their parent groups and, for a matching group, every
    // row under it.
    out += kPageScript;
    out += "</script>\n</body>\n</html>\n";
    return out;
}

}  // namespace DiredozGrid
