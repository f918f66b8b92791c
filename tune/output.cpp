// What the tuner writes: the option file with new values, and the loss
// curve as a small SVG picture.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tune/tuner.h"

namespace {

// The cast matters because std::tolower is undefined for negative values, which a plain char
// holding a non-ASCII byte can have.
std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A blank string gives npos for `a` and returns empty before `b` is used. Stripping '\r' lets
// lines with CRLF endings match too.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// One line with the value of a tunable key replaced, when it is one.
std::string rewriteline(const std::string& line, const int* w) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return line;
    const std::string key = lower(trim(line.substr(0, eq)));
    const int j = tuneweightindex(key.c_str());
    if (j < 0) return line;
    size_t v = eq + 1;
    while (v < line.size() && (line[v] == ' ' || line[v] == '\t')) v++;
    // [v, e) covers an optional sign and the digits after it; whatever follows goes into `rest`
    // and is written back.
    size_t e = v;
    if (e < line.size() && (line[e] == '-' || line[e] == '+')) e++;
    while (e < line.size() && std::isdigit(static_cast<unsigned char>(line[e]))) e++;
    const std::string value = std::to_string(w[j]);
    std::string rest = line.substr(e);
    // Keep an inline comment in its column: the blanks before it give or
    // take the difference (at least one blank stays).
    const long grow = long(value.size()) - long(e - v);
    const size_t blanks = rest.find_first_not_of(' ');
    if (blanks != std::string::npos && blanks > 0 && rest[blanks] == ';') {
        // One blank is held back so the value never touches the ';'. Going from 95 to 105 with
        // three blanks erases one and the comment stays put; going from 9 to 1000 with two blanks
        // can erase only one, so the comment moves right by two.
        if (grow > 0) rest.erase(0, size_t(std::min<long>(grow, long(blanks) - 1)));
        else if (grow < 0) rest.insert(0, size_t(-grow), ' ');
    }
    return line.substr(0, v) + value + rest;
}

}  // namespace

// Copies the text line by line, remembering in `evaluation` whether the last section header opened
// that section. Keys before the first header are copied unchanged.
std::string rewriteini(const std::string& text, const int* w) {
    std::string out;
    bool evaluation = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        const std::string line = text.substr(pos, end - pos);
        const std::string t = trim(line);
        // A line containing '=' is taken as a setting even if it starts with '[', so it cannot
        // switch sections.
        if (!t.empty() && t[0] == '[' && t.find('=') == std::string::npos) {
            const size_t close = t.find(']');
            // For "[Evaluation]" `close` is 11, so 10 characters are taken from index 1. Without a
            // ']' the rest of the line is the name.
            evaluation = lower(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)) == "evaluation";
        }
        const bool comment = t.empty() || t[0] == ';' || t[0] == '#';
        // The original line is passed on, not the trimmed `t`, so indentation and '\r' survive.
        // The header itself comes through here too and returns unchanged, having no '='.
        out += (evaluation && !comment) ? rewriteline(line, w) : line;
        // A last line without a newline does not gain one; `pos` then passes the end and the loop
        // stops.
        if (nl != std::string::npos) out += '\n';
        pos = end + 1;
    }
    return out;
}

std::string losscurvesvg(const std::vector<double>& train, const std::vector<double>& validation) {
    // One panel per curve, each with its own scale: the held-out loss sits
    // apart from the training loss by more than either moves.
    const struct {
        const std::vector<double>* v;
        const char* colour;
        const char* name;
    } curves[] = {{&train, "#1f5fbf", "training"}, {&validation, "#d04010", "validation"}};
    int panels = 0;
    for (const auto& c : curves) panels += !c.v->empty();
    const int width = 640, panel_height = 200, left = 90, right = 20, top = 30, gap = 40;
    const int height = top + std::max(panels, 1) * (panel_height + gap);
    // At least 2, so that px never divides by zero. Both panels share this count, which keeps
    // equal passes at the same x.
    const size_t passes = std::max<size_t>(std::max(train.size(), validation.size()), 2);
    // The plot is 530 wide, so with 11 values index 5 lands at 90 + 265 = 355.
    auto px = [&](size_t i) { return left + double(i) * (width - left - right) / double(passes - 1); };
    char buf[1024];
    std::string s;
    snprintf(
        buf, sizeof buf,
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" "
        "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n"
        "<text x=\"%d\" y=\"18\">Texel tuning: mean squared error after each pass (pass 0: shipped weights)</text>\n",
        width, height, left);
    s += buf;
    int row = 0;
    for (const auto& c : curves) {
        // Must come before the min/max below, which would dereference end() on an empty curve. It
        // also leaves no gap, as `row` is not advanced.
        if (c.v->empty()) continue;
        const int y0 = top + row * (panel_height + gap), y1 = y0 + panel_height;
        row++;
        double lo = *std::min_element(c.v->begin(), c.v->end()), hi = *std::max_element(c.v->begin(), c.v->end());
        // A flat curve would divide by zero in py; with this range it is drawn along the bottom
        // axis.
        if (hi - lo < 1e-9) hi = lo + 1e-9;
        // SVG y grows downwards, so `hi` maps to y0 at the top and `lo` to y1.
        auto py = [&](double y) { return y0 + (hi - y) * panel_height / (hi - lo); };
        snprintf(buf, sizeof buf,
                 "<path d=\"M%d %d V%d H%d\" stroke=\"black\" fill=\"none\"/>\n"
                 "<text x=\"5\" y=\"%d\">%.6f</text>\n<text x=\"5\" y=\"%d\">%.6f</text>\n"
                 "<text x=\"%d\" y=\"%d\">0</text>\n<text x=\"%d\" y=\"%d\">%zu passes</text>\n"
                 "<text x=\"%d\" y=\"%d\" fill=\"%s\">%s</text>\n",
                 left, y0, y1, width - right, y0 + 4, hi, y1 + 4, lo, left, y1 + 16, width - right - 70, y1 + 16,
                 passes - 1, width - right - 80, y0 + 12, c.colour, c.name);
        s += buf;
        s += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"";
        s += c.colour;
        s += "\" points=\"";
        for (size_t i = 0; i < c.v->size(); i++) {
            snprintf(buf, sizeof buf, "%s%.1f,%.1f", i ? " " : "", px(i), py((*c.v)[i]));
            s += buf;
        }
        s += "\"/>\n";
    }
    s += "</svg>\n";
    return s;
}
