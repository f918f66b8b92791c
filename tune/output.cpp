// What the tuner writes: the option file with new values, and the loss
// curve as a small SVG picture.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>

#include "tune/tuner.h"

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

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
        if (grow > 0) rest.erase(0, size_t(std::min<long>(grow, long(blanks) - 1)));
        else if (grow < 0) rest.insert(0, size_t(-grow), ' ');
    }
    return line.substr(0, v) + value + rest;
}

}  // namespace

std::string rewriteini(const std::string& text, const int* w) {
    std::string out;
    bool evaluation = false;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t nl = text.find('\n', pos);
        const size_t end = nl == std::string::npos ? text.size() : nl;
        const std::string line = text.substr(pos, end - pos);
        const std::string t = trim(line);
        if (!t.empty() && t[0] == '[' && t.find('=') == std::string::npos) {
            const size_t close = t.find(']');
            evaluation = lower(t.substr(1, close == std::string::npos ? std::string::npos : close - 1)) == "evaluation";
        }
        const bool comment = t.empty() || t[0] == ';' || t[0] == '#';
        out += (evaluation && !comment) ? rewriteline(line, w) : line;
        if (nl != std::string::npos) out += '\n';
        pos = end + 1;
    }
    return out;
}

std::string losscurvesvg(const std::vector<double>& train, const std::vector<double>& validation) {
    const int width = 640, height = 400, left = 80, right = 20, top = 30, bottom = 50;
    double lo = 1e300, hi = -1e300;
    for (const auto* v : {&train, &validation})
        for (double x : *v) {
            lo = std::min(lo, x);
            hi = std::max(hi, x);
        }
    if (train.empty()) lo = 0, hi = 1;
    if (hi - lo < 1e-9) hi = lo + 1e-9;
    const size_t passes = std::max<size_t>(std::max(train.size(), validation.size()), 2);
    auto px = [&](size_t i) { return left + double(i) * (width - left - right) / double(passes - 1); };
    auto py = [&](double y) { return top + (hi - y) * (height - top - bottom) / (hi - lo); };
    char buf[256];
    std::string s;
    snprintf(buf, sizeof buf,
             "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" font-family=\"sans-serif\" "
             "font-size=\"12\">\n<rect width=\"100%%\" height=\"100%%\" fill=\"white\"/>\n",
             width, height);
    s += buf;
    snprintf(buf, sizeof buf,
             "<path d=\"M%d %d V%d H%d\" stroke=\"black\" fill=\"none\"/>\n"
             "<text x=\"%d\" y=\"20\">Texel tuning: mean squared error per pass</text>\n",
             left, top, height - bottom, width - right, left);
    s += buf;
    snprintf(buf, sizeof buf, "<text x=\"5\" y=\"%.1f\">%.6f</text>\n<text x=\"5\" y=\"%.1f\">%.6f</text>\n",
             py(hi) + 4, hi, py(lo) + 4, lo);
    s += buf;
    snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\">0</text>\n<text x=\"%.1f\" y=\"%d\">%zu passes</text>\n",
             left, height - bottom + 16, px(passes - 1) - 60, height - bottom + 16, passes - 1);
    s += buf;
    const struct {
        const std::vector<double>* v;
        const char* colour;
        const char* name;
    } lines[] = {{&train, "#1f5fbf", "training"}, {&validation, "#d04010", "validation"}};
    int row = 0;
    for (const auto& l : lines) {
        if (l.v->empty()) continue;
        s += "<polyline fill=\"none\" stroke-width=\"2\" stroke=\"";
        s += l.colour;
        s += "\" points=\"";
        for (size_t i = 0; i < l.v->size(); i++) {
            snprintf(buf, sizeof buf, "%s%.1f,%.1f", i ? " " : "", px(i), py((*l.v)[i]));
            s += buf;
        }
        s += "\"/>\n";
        snprintf(buf, sizeof buf, "<text x=\"%d\" y=\"%d\" fill=\"%s\">%s</text>\n", width - right - 100,
                 top + 16 + 16 * row++, l.colour, l.name);
        s += buf;
    }
    s += "</svg>\n";
    return s;
}
