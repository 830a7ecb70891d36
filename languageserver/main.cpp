// SPDX-License-Identifier: MIT
// gvls: the language server for scripts, LSP over standard input and output.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <map>
#include <string>

#include "checker/script_checker.h"
#include "dialogs/element_keywords.h"
#include "dialogs/element_kinds.h"
#include "dialogs/element_spec.h"
#include "engine/commands.h"
#include "functions/function_evaluator.h"
#include "languageserver/reference_pages.h"

namespace {

// LSP's kinds, by number.
constexpr int kCompletionFunction = 3, kCompletionKeyword = 14, kCompletionVariable = 6,
              kCompletionReference = 18, kCompletionClass = 7, kCompletionProperty = 10;
// Symbol kinds are numbered apart from the completion kinds above; Symbols reports labels as keys
// and dialogs as objects.
constexpr int kSymbolKey = 20, kSymbolObject = 19;

// One message: "Content-Length: N" and a blank line, then N bytes of JSON. False at the end
// of the input or on a malformed header.
bool ReadMessage(QJsonObject& message) {
    std::string line;
    long length = -1;
    while (std::getline(std::cin, line)) {
        // getline removes the line feed but leaves the carriage return, and with it the blank line
        // that ends the header would not look empty.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) break;
        // The prefix is 15 characters long and stol skips the space after it. Other header lines
        // are read and ignored.
        if (line.rfind("Content-Length:", 0) == 0) length = std::stol(line.substr(15));
    }
    // Fails when the input ended inside the header, when no length was given, or when it exceeds
    // 64 MiB (67108864 bytes); the last check comes before the buffer is allocated.
    if (!std::cin || length < 0 || length > (64l << 20)) return false;
    std::string body(size_t(length), '\0');
    std::cin.read(body.data(), length);
    if (!std::cin) return false;
    // Text that is not a JSON object gives an empty message. Handle finds neither a method nor an
    // id in it and passes over it, so the server keeps running.
    message = QJsonDocument::fromJson(QByteArray::fromStdString(body)).object();
    return true;
}

void Send(const QJsonObject& message) {
    QJsonObject full = message;
    full["jsonrpc"] = "2.0";
    // The length in the header must count bytes, not characters; toJson returns UTF-8, so the
    // array's size is the right number.
    const QByteArray body = QJsonDocument(full).toJson(QJsonDocument::Compact);
    std::printf("Content-Length: %lld\r\n\r\n", static_cast<long long>(body.size()));
    std::fwrite(body.constData(), 1, size_t(body.size()), stdout);
    // Output to a pipe is buffered, and without the flush the client could wait for a reply that
    // is still held here.
    std::fflush(stdout);
}

// The id goes back as the JSON value it came as, since a client may use numbers or strings.
void Reply(const QJsonValue& id, const QJsonValue& result) {
    Send({{"id", id}, {"result", result}});
}

// LSP counts a line's characters in UTF-16 units; the engine's text counts code points, so
// a character above U+FFFF is two units there and one here.
int Utf16Column(TextView line, int column) {
    // Columns past the end of the line count one unit each, so Range may be given an empty line or
    // an end beyond the text. With one character above U+FFFF between "a" and "b", column 3
    // becomes 4 units.
    int units = 0;
    for (int i = 0; i < column; ++i)
        units += size_t(i) < line.size() && line[size_t(i)] > 0xFFFF ? 2 : 1;
    return units;
}
int CodePointColumn(TextView line, int units) {
    // A position inside a surrogate pair moves to the end of its character: with the same three
    // characters, 2 units give column 2. A position past the end gives the line's length.
    int column = 0;
    for (int seen = 0; seen < units && size_t(column) < line.size(); ++column)
        seen += line[size_t(column)] > 0xFFFF ? 2 : 1;
    return column;
}

// The range of length characters from column (both in code points) of line.
QJsonObject Range(TextView text, int line, int column, int length) {
    return {
        {"start", QJsonObject{{"line", line}, {"character", Utf16Column(text, column)}}},
        {"end", QJsonObject{{"line", line}, {"character", Utf16Column(text, column + length)}}}};
}

// The check's line numbers index lines, and the handlers use them without a bounds test, so the
// two must be replaced together, as Update does.
struct Document {
    std::vector<Text> lines;
    CheckResult check;
};

// Handles messages one at a time. Update stores a document's lines with their check result, and
// the requests answer from that stored state without checking the script again.
class Server {
  public:
    explicit Server(ReferencePages pages) : pages_(std::move(pages)) {}

    // Handles one message; false after exit.
    bool Handle(const QJsonObject& m) {
        // Missing members read as empty strings and objects or as an undefined id, so the branches
        // need no presence tests of their own.
        const QString method = m["method"].toString();
        const QJsonValue id = m["id"];
        const QJsonObject params = m["params"].toObject();
        if (method == "initialize") {
            Reply(id, QJsonObject{{"capabilities", Capabilities()},
                                  {"serverInfo", QJsonObject{{"name", "gvls"}}}});
        } else if (method == "shutdown") {
            // Only noted here; the process goes on until "exit", when main turns the flag into the
            // exit code.
            shutdown_ = true;
            Reply(id, QJsonValue::Null);
        } else if (method == "exit") {
            return false;
        } else if (method == "textDocument/didOpen") {
            const QJsonObject doc = params["textDocument"].toObject();
            Update(doc["uri"].toString(), doc["text"].toString());
        } else if (method == "textDocument/didChange") {
            // The server asks for full synchronisation, so a change carries the whole text and the
            // last one in the array is the final state.
            const QJsonArray changes = params["contentChanges"].toArray();
            if (!changes.isEmpty())
                Update(params["textDocument"].toObject()["uri"].toString(),
                       changes.last().toObject()["text"].toString());
        } else if (method == "textDocument/didClose") {
            const QString uri = params["textDocument"].toObject()["uri"].toString();
            documents_.erase(uri);
            // A client keeps diagnostics until they are replaced, so an empty list is what removes
            // those of a closed document.
            Send({{"method", "textDocument/publishDiagnostics"},
                  {"params", QJsonObject{{"uri", uri}, {"diagnostics", QJsonArray()}}}});
        } else if (method == "textDocument/hover") {
            Reply(id, Hover(params));
        } else if (method == "textDocument/completion") {
            Reply(id, Completion(params));
        } else if (method == "textDocument/signatureHelp") {
            Reply(id, Signature(params));
        } else if (method == "textDocument/definition") {
            Reply(id, LabelPlaces(params, true));
        } else if (method == "textDocument/references") {
            Reply(id, LabelPlaces(params, false));
        } else if (method == "textDocument/documentSymbol") {
            Reply(id, Symbols(params));
        } else if (!id.isUndefined() && !id.isNull()) {
            // A request, which has an id, must be answered even when it is unknown; a notification
            // without one, such as "initialized", is passed over silently. The code is JSON-RPC's
            // "method not found".
            Send({{"id", id},
                  {"error",
                   QJsonObject{{"code", -32601}, {"message", "unknown method " + method}}}});
        }
        return true;
    }

    bool ShutDown() const { return shutdown_; }

  private:
    static QJsonObject Capabilities() {
        // Synchronisation kind 1 means full text, on which didChange relies. A provider listed
        // here needs its branch in Handle, or the client's requests get the unknown method error.
        return {{"textDocumentSync", 1},
                {"hoverProvider", true},
                {"completionProvider", QJsonObject{{"triggerCharacters", QJsonArray{"@", ":"}}}},
                {"signatureHelpProvider", QJsonObject{{"triggerCharacters", QJsonArray{"(", ","}}}},
                {"definitionProvider", true},
                {"referencesProvider", true},
                {"documentSymbolProvider", true}};
    }

    void Update(const QString& uri, const QString& text) {
        // Creates the entry when the document is first opened and replaces its contents on later
        // changes.
        Document& doc = documents_[uri];
        doc.lines = SplitLines(FromQString(text));
        doc.check = CheckScript(doc.lines);
        QJsonArray diagnostics;
        for (const Finding& f : doc.check.findings) {
            // A finding may lie outside the text, for instance in an empty script; it is then
            // given an empty line, so nothing is read past the end.
            const TextView lineText = size_t(f.line - 1) < doc.lines.size()
                                          ? TextView(doc.lines[size_t(f.line - 1)])
                                          : TextView();
            const int32_t extent = FindingExtent(lineText, f.column);
            QJsonObject d{{"range", Range(lineText, f.line - 1, f.column - 1, extent)},
                          {"severity", f.severity == Severity::Error ? 1 : 2},
                          {"source", "gvrun --check"},
                          {"message", QString::fromStdString(f.message)}};
            if (f.code != ScriptError::None) d["code"] = int(f.code);
            diagnostics.append(d);
        }
        // Sent even when there are no findings, which clears those of the previous text.
        Send({{"method", "textDocument/publishDiagnostics"},
              {"params", QJsonObject{{"uri", uri}, {"diagnostics", diagnostics}}}});
    }

    // Null when the document is not open. The pointer leads into documents_ and holds until that
    // entry is erased; the request handlers do not change the map.
    const Document* DocumentOf(const QJsonObject& params) const {
        auto at = documents_.find(params["textDocument"].toObject()["uri"].toString());
        return at == documents_.end() ? nullptr : &at->second;
    }

    // The word under the position: letters, digits and "_", with an "@" before it kept.
    struct Word {
        // Held without the "@", which is reported in function instead; start is also the column
        // after the "@", in code points.
        Text text;
        int line = 0;
        int start = 0;
        bool function = false;
        bool first = false;  // the line's first word
    };
    static bool WordCharacter(char32_t c) {
        return (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9') ||
               c == U'_';
    }
    // With before set, the word ends at the position, so completion sees just what has been typed:
    // after "ma" in "main" it yields "ma", otherwise "main". True means that the line exists; the
    // word itself may be empty.
    static bool WordAt(const Document& doc, const QJsonObject& params, Word& word, bool before) {
        const QJsonObject position = params["position"].toObject();
        const int line = position["line"].toInt();
        if (line < 0 || line >= int(doc.lines.size())) return false;
        const Text& text = doc.lines[size_t(line)];
        // A position beyond the line's end is moved to the end, which keeps the scans below inside
        // the text.
        const int column =
            std::clamp(CodePointColumn(text, position["character"].toInt()), 0, int(text.size()));
        int start = column, end = column;
        while (start > 0 && WordCharacter(text[size_t(start - 1)]))
            --start;
        if (!before)
            while (end < int(text.size()) && WordCharacter(text[size_t(end)]))
                ++end;
        word = {text.substr(size_t(start), size_t(end - start)), line, start,
                start > 0 && text[size_t(start - 1)] == U'@', false};
        // In "  @OK" the first non-blank is the "@" at 2 while the word starts at 3, so a function
        // call does not count as the line's first word.
        const size_t firstNonBlank = text.find_first_not_of(U" \t");
        word.first = firstNonBlank == size_t(start);
        return true;
    }

    QJsonValue Hover(const QJsonObject& params) const {
        const Document* doc = DocumentOf(params);
        Word word;
        if (doc == nullptr || !WordAt(*doc, params, word, false) || word.text.empty())
            return QJsonValue::Null;
        // The lookups below all take the upper-case form, so a word is found however the script
        // writes it.
        const Text upper = UpperAsciiCopy(word.text);
        const ReferencePage* page = nullptr;
        if (word.function) {
            FunctionId id;
            if (FindFunction(upper, id)) page = pages_.Function(upper);
        } else if (word.first) {
            Command command;
            if (FindCommand(upper, command)) page = pages_.Command(upper);
        } else {
            // Further along a line a word may name a dialog element or a command; the element's
            // page wins when both exist.
            page = pages_.Element(upper);
            if (page == nullptr) page = pages_.Command(upper);
        }
        if (page == nullptr) return QJsonValue::Null;
        QString value = "**" + page->title + "**\n\n" + page->summary;
        if (!page->syntax.isEmpty()) value += "\n\n```\n" + page->syntax + "\n```";
        return QJsonObject{{"contents", QJsonObject{{"kind", "markdown"}, {"value", value}}},
                           {"range", Range(doc->lines[size_t(word.line)], word.line, word.start,
                                           int(word.text.size()))}};
    }

    QJsonValue Completion(const QJsonObject& params) const {
        const Document* doc = DocumentOf(params);
        Word word;
        QJsonArray items;
        // A position outside an open document gives an empty list, not an error.
        if (doc == nullptr || !WordAt(*doc, params, word, true)) return items;
        const auto add = [&items](const QString& label, int kind, const QString& detail) {
            items.append(QJsonObject{{"label", label}, {"kind", kind}, {"detail", detail}});
        };
        // The words come from the engine's keyword tables; the pages only describe them.
        const auto addWords = [&](const auto& table, int kind, bool function) {
            for (const auto& entry : table.entries) {
                // The word's length is passed along because the text is not assumed to end with a
                // zero byte.
                const QString name = QString::fromLatin1(entry.word.data(), int(entry.word.size()));
                const ReferencePage* page = function ? pages_.Function(FromQString(name))
                                                     : pages_.Command(FromQString(name));
                add(name, kind,
                    page == nullptr ? QString()
                    : function      ? page->syntax
                                    : page->summary);
            }
        };
        // After an "@" only functions make sense, so the list ends here and leaves out variables,
        // labels and styles.
        if (word.function) {
            addWords(kFunctionsAtoC, kCompletionFunction, true);
            addWords(kFunctionsD, kCompletionFunction, true);
            addWords(kFunctionsEtoG, kCompletionFunction, true);
            addWords(kFunctionsHtoM, kCompletionFunction, true);
            addWords(kFunctionsNtoO, kCompletionFunction, true);
            addWords(kFunctionsPtoR, kCompletionFunction, true);
            addWords(kFunctionsStoT, kCompletionFunction, true);
            addWords(kFunctionsUandAbove, kCompletionFunction, true);
            return items;
        }
        for (char v : doc->check.outline.variables)
            add(QString("%") + v, kCompletionVariable, "variable");
        if (word.first) {
            // A line's first word: a command (or a variable to assign).
            addWords(kCommandGroup1, kCompletionKeyword, false);
            addWords(kCommandGroup2, kCompletionKeyword, false);
            addWords(kCommandGroup3, kCompletionKeyword, false);
            addWords(kCommandGroup4, kCompletionKeyword, false);
            addWords(kCommandGroup5, kCompletionKeyword, false);
            return items;
        }
        // Labels that begin with what is typed, at most kLabelLimit of them: a client asks
        // again as the word grows (the list is marked incomplete), so a script with tens of
        // thousands of labels still answers at once.
        constexpr int kLabelLimit = 200;
        // startsWith minds case, so the typed text is put in upper case to compare with the
        // outline's label names. An empty word matches them all.
        const QString prefix = ToQString(UpperAsciiCopy(word.text));
        int offered = 0;
        bool incomplete = false;
        for (const LabelMention& label : doc->check.outline.labels) {
            const QString name = ToQString(label.name);
            if (!name.startsWith(prefix)) continue;
            // The count rises before the test, so exactly 200 matches still make a complete list;
            // the 201st is left out and marks it incomplete.
            if (++offered > kLabelLimit) {
                incomplete = true;
                break;
            }
            add(name, kCompletionReference, "label");
        }
        // Element types share styles, so these are gathered across the types and offered once
        // each, after the types.
        QStringList styles;
        for (const Keyword<ElementType>& type : kElementTypeNames) {
            const QString name = QString::fromLatin1(type.word.data(), int(type.word.size()));
            add(name, kCompletionClass, "dialog element");
            for (std::string_view style : KindOf(type.id).offeredStyles) {
                const QString keyword = QString::fromLatin1(style.data(), int(style.size()));
                if (!styles.contains(keyword)) styles.append(keyword);
            }
        }
        for (const QString& keyword : styles)
            add(keyword, kCompletionProperty, "element style");
        return QJsonObject{{"isIncomplete", incomplete}, {"items", items}};
    }

    QJsonValue Signature(const QJsonObject& params) const {
        const Document* doc = DocumentOf(params);
        if (doc == nullptr) return QJsonValue::Null;
        const QJsonObject position = params["position"].toObject();
        const int line = position["line"].toInt();
        if (line < 0 || line >= int(doc->lines.size())) return QJsonValue::Null;
        const Text& text = doc->lines[size_t(line)];
        const int column =
            std::clamp(CodePointColumn(text, position["character"].toInt()), 0, int(text.size()));
        // The innermost call still open before the position, and its argument number.
        int depth = 0, argument = 0;
        // Scans backwards, where a ")" opens a nested call to skip and its "(" closes it. With
        // "@A(x,@B(y),z" and the position at the end, the comma before z and the one after x are
        // counted, @B(y) is passed over, and the result is A with argument 2, counted from 0.
        for (int p = column - 1; p >= 0; --p) {
            const char32_t c = text[size_t(p)];
            if (c == U')') ++depth;
            if (c == U',' && depth == 0) ++argument;
            // The decrement runs for "(" alone, as && stops early for other characters. At depth 0
            // the parenthesis belongs to the call being typed.
            if (c == U'(' && depth-- == 0) {
                int start = p;
                // Goes back to the nearest "@"; whatever stands between it and the parenthesis is
                // taken as the name, and FindFunction turns down what is not a function. Plain
                // parentheses with no "@" before them give null.
                while (start > 0 && text[size_t(start - 1)] != U'@')
                    --start;
                if (start == 0) return QJsonValue::Null;
                const Text name =
                    UpperAsciiCopy(TextView(text).substr(size_t(start), size_t(p - start)));
                FunctionId id;
                const ReferencePage* page =
                    FindFunction(name, id) ? pages_.Function(name) : nullptr;
                if (page == nullptr) return QJsonValue::Null;
                return QJsonObject{
                    {"signatures", QJsonArray{QJsonObject{{"label", page->syntax},
                                                          {"documentation", page->summary}}}},
                    {"activeSignature", 0},
                    {"activeParameter", argument}};
            }
        }
        return QJsonValue::Null;
    }

    QJsonValue LabelPlaces(const QJsonObject& params, bool definition) const {
        const Document* doc = DocumentOf(params);
        Word word;
        QJsonArray places;
        // WordAt serves here to check the position; the label is then chosen by line, so any
        // column on a GOTO line will do.
        if (doc == nullptr || !WordAt(*doc, params, word, false)) return places;
        const QJsonObject position = params["position"].toObject();
        const int line = position["line"].toInt();
        // The label named where the position is: a GOTO/GOSUB target or a label line.
        Text name;
        for (const LabelMention& r : doc->check.outline.references)
            if (r.line == line) name = r.name;
        for (const LabelMention& l : doc->check.outline.labels)
            if (l.line == line) name = l.name;
        // The line neither defines nor mentions a label, which is a normal outcome and gives an
        // empty list.
        if (name.empty()) return places;
        const QString uri = params["textDocument"].toObject()["uri"].toString();
        // A mention counts its line from 0 but its column from 1, hence the one subtraction.
        const auto place = [&](const LabelMention& m) {
            places.append(QJsonObject{
                {"uri", uri},
                {"range", Range(doc->lines[size_t(m.line)], m.line, m.column - 1, m.length)}});
        };
        for (const LabelMention& l : doc->check.outline.labels)
            if (l.name == name) {
                place(l);
                // If a label is defined twice, the first in the outline is the definition.
                if (definition) return places;
            }
        if (!definition)
            for (const LabelMention& r : doc->check.outline.references)
                if (r.name == name) place(r);
        return places;
    }

    QJsonValue Symbols(const QJsonObject& params) const {
        const Document* doc = DocumentOf(params);
        QJsonArray symbols;
        if (doc == nullptr) return symbols;
        for (const LabelMention& l : doc->check.outline.labels) {
            const QJsonObject range = Range(doc->lines[size_t(l.line)], l.line, 0, l.length + 1);
            // The name comes from the line's own text without its first character, which keeps the
            // writing that the outline's name may not have.
            symbols.append(QJsonObject{{"name", ToQString(doc->lines[size_t(l.line)]).mid(1)},
                                       {"kind", kSymbolKey},
                                       {"range", range},
                                       {"selectionRange", range}});
        }
        for (int32_t line : doc->check.outline.dialogLines) {
            const QJsonObject range =
                Range(doc->lines[size_t(line)], line, 0, int(doc->lines[size_t(line)].size()));
            // Dialogs all carry the same name, so the trimmed source line goes along as the detail
            // that tells them apart.
            symbols.append(QJsonObject{{"name", "DIALOG CREATE"},
                                       {"detail", ToQString(doc->lines[size_t(line)]).trimmed()},
                                       {"kind", kSymbolObject},
                                       {"range", range},
                                       {"selectionRange", range}});
        }
        return symbols;
    }

    ReferencePages pages_;
    // Holds the open documents by URI: Update adds them and didClose removes them.
    std::map<QString, Document> documents_;
    bool shutdown_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // Lets std::cin buffer on its own. Input goes through std::cin alone and output through stdio
    // alone, so the two need not be kept in step.
    std::ios::sync_with_stdio(false);
    QString docs;
    // The bound leaves room for the value, so a trailing "--docs" without one is ignored; if the
    // option is repeated, the last one counts.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--docs") docs = QString::fromLocal8Bit(argv[i + 1]);
    if (docs.isEmpty()) docs = DefaultReferenceFolder();
    Server server(ReferencePages::Load(docs));
    // The loop ends either on "exit", with 0 if "shutdown" came before it and 1 if not, or when
    // ReadMessage fails, as when the client closes the pipe; that also gives 1.
    QJsonObject message;
    while (ReadMessage(message))
        if (!server.Handle(message)) return server.ShutDown() ? 0 : 1;
    return 1;
}
