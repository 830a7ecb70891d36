// Reading a DIALOG CREATE description from script lines into its model and writing it back.
#include "dialogs/dialog_description.h"

#include <algorithm>

namespace {

bool StartsWithIgnoringCase(TextView text, TextView prefix) {
    return text.size() >= prefix.size() &&
           EqualsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

// The parameters of a description's lines, one after another, as the dialog editor splits
// them (nothing is expanded).
class ParameterSplitter {
  public:
    explicit ParameterSplitter(const std::vector<Text>& lines) : lines_(lines) {
        if (!lines_.empty()) working_ = Text(TrimControl(lines_[0]));
        next_ = 1;
    }

    bool Exhausted() const { return working_.empty(); }

    // The next parameter, trimmed: the text up to the first comma at bracket depth zero or
    // less and outside double quotes. A working line left as "-", or left empty while
    // lines follow, is replaced by the next line.
    Text Next() {
        int depth = 0;
        bool quoted = false;
        size_t end = 0;
        for (; end < working_.size(); ++end) {
            const char32_t c = working_[end];
            if (c == U'"') {
                quoted = !quoted;
            } else if (quoted) {
                continue;
            } else if (c == U'(') {
                ++depth;
            } else if (c == U')') {
                --depth;
            } else if (c == U',' && depth <= 0) {
                break;
            }
        }
        Text parameter(TrimControl(TextView(working_).substr(0, end)));
        working_ =
            end < working_.size() ? Text(TrimControl(TextView(working_).substr(end + 1))) : Text();
        while ((working_.empty() || working_ == U"-") && next_ < lines_.size())
            working_ = Text(TrimControl(lines_[next_++]));
        if (working_ == U"-") working_.clear();
        return parameter;
    }

  private:
    const std::vector<Text>& lines_;
    Text working_;
    size_t next_ = 0;
};

}  // namespace

bool DescribesDialog(TextView lineIn) {
    const TextView line = TrimControl(lineIn);
    if (!StartsWithIgnoringCase(line, U"DIALO") || line.size() <= 6) return false;
    return StartsWithIgnoringCase(TrimControl(line.substr(6, 31)), U"CREATE");
}

std::optional<DialogLines> ReadDialogLines(const std::vector<Text>& script, size_t caretLine) {
    if (caretLine >= script.size() || !DescribesDialog(script[caretLine])) return std::nullopt;
    DialogLines taken;
    taken.firstLine = caretLine;
    taken.lines.emplace_back(TrimControl(script[caretLine]));
    for (size_t index = caretLine + 1; index < script.size(); ++index) {
        if (taken.lines.back().back() != U'-') break;
        const TextView next = TrimControl(script[index]);
        if (next.empty()) break;
        taken.lines.emplace_back(next);
    }
    return taken;
}

DialogModel ParseDialog(const std::vector<Text>& lines) {
    DialogModel model;
    if (lines.empty()) return model;
    for (const Text& line : lines)
        if (line.find_first_of(U"%@") != Text::npos) model.embeddedExpression = true;
    ParameterSplitter split(lines);
    model.command = split.Next();
    for (Text* header : {&model.title, &model.top, &model.left, &model.width, &model.height})
        *header = split.Next();
    while (!split.Exhausted()) {
        const Text parameter = split.Next();
        if (!parameter.empty()) model.elements.push_back(ParseElement(parameter));
    }
    return model;
}

std::vector<Text> WriteDialog(const DialogModel& model) {
    Text first = model.command;
    for (const Text* header :
         {&model.title, &model.top, &model.left, &model.width, &model.height}) {
        first += U',';
        first += *header;
    }
    std::vector<Text> lines{std::move(first)};
    for (const ElementModel& element : model.elements) {
        lines.back() += U",-";
        lines.push_back(WriteElement(element));
    }
    return lines;
}

std::vector<Text> IndentContinuationLines(std::vector<Text> lines) {
    for (size_t i = 1; i < lines.size(); ++i)
        lines[i].insert(0, U"  ");
    return lines;
}

std::vector<Text> WriteDialogScriptLines(const DialogModel& model) {
    return IndentContinuationLines(WriteDialog(model));
}

void ReplaceDialogLines(std::vector<Text>& script, size_t firstLine, size_t oldCount,
                        const std::vector<Text>& newLines) {
    firstLine = std::min(firstLine, script.size());
    oldCount = std::min(oldCount, script.size() - firstLine);
    std::vector<Text> lines = IndentContinuationLines(newLines);
    const auto same = [](const Text& a, const Text& b) { return TrimControl(a) == TrimControl(b); };
    const auto old = script.begin() + std::ptrdiff_t(firstLine);
    size_t prefix = 0;
    while (prefix < oldCount && prefix < lines.size() &&
           same(old[std::ptrdiff_t(prefix)], lines[prefix])) {
        lines[prefix] = old[std::ptrdiff_t(prefix)];
        ++prefix;
    }
    for (size_t suffix = 1; suffix + prefix <= std::min(oldCount, lines.size()); ++suffix) {
        const Text& was = old[std::ptrdiff_t(oldCount - suffix)];
        Text& now = lines[lines.size() - suffix];
        if (!same(was, now)) break;
        now = was;
    }
    script.erase(old, old + std::ptrdiff_t(oldCount));
    script.insert(script.begin() + std::ptrdiff_t(firstLine), lines.begin(), lines.end());
}
