#!/usr/bin/env python3
"""Generates the AppLocalizations accessors from the translation sources, and checks the sources.

    generate_accessors.py            write app/generated/l10n/app_localizations.{h,cpp}
    generate_accessors.py --check    fail when a source is invalid or the generated files are out of date

Inputs: app/l10n/keys.json (every key with its parameters in accessor order) and app/l10n/messages_ru.json
(the built-in Russian defaults). Every app/l10n/messages_*.json is validated: it must parse as the ICU
MessageFormat subset the runtime supports, use exactly the arguments its key takes, and hold no unknown
keys; English and Russian must hold every key.
"""

import argparse
import hashlib
import json
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
REFERENCE_LANGUAGES = ("en", "ru")

# Built-in defaults that differ from the Russian catalogue's text.
DEFAULT_OVERRIDES = {"manageTerritory": "Управлять территорией"}

CPP_KEYWORDS = set(
    "alignas alignof and and_eq asm auto bitand bitor bool break case catch char char8_t char16_t char32_t "
    "class compl concept const consteval constexpr constinit const_cast continue co_await co_return co_yield "
    "decltype default delete do double dynamic_cast else enum explicit export extern false float for friend "
    "goto if inline int long mutable namespace new noexcept not not_eq nullptr operator or or_eq private "
    "protected public register reinterpret_cast requires return short signed sizeof static static_assert "
    "static_cast struct switch template this thread_local throw true try typedef typeid typename union "
    "unsigned using virtual void volatile wchar_t while xor xor_eq emit signals slots foreach forever load".split()
)

CPP_TYPES = {"integer": "qint64", "text": "const QString &", "value": "const QString &"}


class FormatError(Exception):
    pass


# --- ICU MessageFormat subset (apostrophe mode DOUBLE_OPTIONAL, numbered arguments, plural) -------------

class Parser:
    def __init__(self, text):
        self.text = text
        self.pos = 0

    def parse(self):
        nodes = self.message(in_plural=False, nested=False)
        if self.pos != len(self.text):
            raise FormatError("unmatched '}' at offset %d" % self.pos)
        return nodes

    def message(self, in_plural, nested):
        nodes, literal = [], []
        t = self.text
        while self.pos < len(t):
            c = t[self.pos]
            if c == "'":
                nxt = t[self.pos + 1] if self.pos + 1 < len(t) else ""
                if nxt == "'":
                    literal.append("'")
                    self.pos += 2
                elif nxt and (nxt in "{}|" or (in_plural and nxt == "#")):
                    end = self.pos + 1
                    quoted = []
                    while True:
                        if end >= len(t):
                            raise FormatError("unterminated quote")
                        if t[end] == "'":
                            if end + 1 < len(t) and t[end + 1] == "'":
                                quoted.append("'")
                                end += 2
                                continue
                            break
                        quoted.append(t[end])
                        end += 1
                    literal.append("".join(quoted))
                    self.pos = end + 1
                else:
                    literal.append("'")
                    self.pos += 1
            elif c == "{":
                if literal:
                    nodes.append(("text", "".join(literal)))
                    literal = []
                nodes.append(self.argument())
            elif c == "}":
                if not nested:
                    raise FormatError("unmatched '}' at offset %d" % self.pos)
                break
            elif c == "#" and in_plural:
                if literal:
                    nodes.append(("text", "".join(literal)))
                    literal = []
                nodes.append(("number",))
                self.pos += 1
            else:
                literal.append(c)
                self.pos += 1
        if literal:
            nodes.append(("text", "".join(literal)))
        return nodes

    def skip_space(self):
        while self.pos < len(self.text) and self.text[self.pos].isspace():
            self.pos += 1

    def word(self):
        m = re.compile(r"[^\s{},=]+|=\s*-?\d+(\.\d+)?").match(self.text, self.pos)
        if not m:
            raise FormatError("expected a word at offset %d" % self.pos)
        self.pos = m.end()
        return m.group(0)

    def expect(self, ch):
        self.skip_space()
        if self.pos >= len(self.text) or self.text[self.pos] != ch:
            raise FormatError("expected '%s' at offset %d" % (ch, self.pos))
        self.pos += 1

    def argument(self):
        self.pos += 1  # '{'
        self.skip_space()
        name = self.word()
        if not name.isdigit():
            raise FormatError("argument {%s} is not numbered; use {0}, {1}, {2}" % name)
        index = int(name)
        self.skip_space()
        if self.pos < len(self.text) and self.text[self.pos] == "}":
            self.pos += 1
            return ("arg", index)
        self.expect(",")
        self.skip_space()
        kind = self.word()
        self.skip_space()
        if kind != "plural":
            if kind in ("select", "selectordinal", "choice"):
                raise FormatError("only plain arguments and plurals are supported")
            depth = 0
            while self.pos < len(self.text):  # a format style: the runtime inserts the plain text anyway
                c = self.text[self.pos]
                self.pos += 1
                if c == "{":
                    depth += 1
                elif c == "}":
                    if depth == 0:
                        return ("arg", index)
                    depth -= 1
            raise FormatError("unterminated argument")
        self.expect(",")
        self.skip_space()
        forms = []
        if self.text.startswith("offset:", self.pos):
            self.pos += len("offset:")
            self.skip_space()
            self.word()
            self.skip_space()
        while True:
            self.skip_space()
            if self.pos < len(self.text) and self.text[self.pos] == "}":
                self.pos += 1
                break
            selector = re.sub(r"\s+", "", self.word())
            if not (re.fullmatch(r"=-?\d+(\.\d+)?", selector) or selector in
                    ("zero", "one", "two", "few", "many", "other")):
                raise FormatError("unknown plural selector '%s'" % selector)
            self.expect("{")
            body = self.message(in_plural=True, nested=True)
            self.expect("}")
            forms.append((selector, body))
        if not any(s == "other" for s, _ in forms):
            raise FormatError("a plural needs an 'other' form")
        return ("plural", index, forms)


def argument_indexes(nodes):
    found = set()
    for node in nodes:
        if node[0] == "arg":
            found.add(node[1])
        elif node[0] == "plural":
            found.add(node[1])
            for _, body in node[2]:
                found |= argument_indexes(body)
    return found


def is_plural(nodes):
    return any(n[0] == "plural" for n in nodes)


# --- validation --------------------------------------------------------------------------------------

def load_json(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def validate(l10n_dir, keys):
    errors, warnings = [], []
    for path in sorted(l10n_dir.glob("messages_*.json")):
        code = path.stem[len("messages_"):]
        try:
            messages = load_json(path)
        except (ValueError, OSError) as e:
            errors.append("%s: not valid JSON: %s" % (path.name, e))
            continue
        if not isinstance(messages, dict):
            errors.append("%s: not a JSON object" % path.name)
            continue
        for key in sorted(set(messages) - set(keys)):
            errors.append("%s: unknown key %s" % (path.name, key))
        missing = sorted(set(keys) - set(messages))
        if missing:
            text = "%s: %d keys missing (they show the Russian default): %s" % (
                path.name, len(missing), ", ".join(missing[:10]) + (" ..." if len(missing) > 10 else ""))
            (errors if code in REFERENCE_LANGUAGES else warnings).append(text)
        for key, params in keys.items():
            if key not in messages:
                continue
            text = messages[key]
            if not isinstance(text, str):
                errors.append("%s: %s: not a text" % (path.name, key))
                continue
            try:
                nodes = Parser(text).parse()
            except FormatError as e:
                errors.append("%s: %s: %s" % (path.name, key, e))
                continue
            expected = set(range(len(params)))
            used = argument_indexes(nodes)
            if used != expected:
                errors.append("%s: %s: uses arguments %s, the key takes %s" % (
                    path.name, key, sorted(used) or "none", sorted(expected) or "none"))
            # A plural key stays plain in the languages its count parameter lists in "plainIn": their given
            # text is right for every count (an abbreviation such as "{0} дн.").
            plural_key = any(p.get("plural") and code not in p.get("plainIn", []) for p in params)
            # A translation may give an integer message plural forms its language needs; the reference
            # languages keep the key's kind, since the built-in default is the Russian text.
            may_add = code not in REFERENCE_LANGUAGES and all(p["type"] == "integer" for p in params) and params
            if plural_key != is_plural(nodes) and not (may_add and is_plural(nodes)):
                errors.append("%s: %s: %s" % (path.name, key, "must be a plural" if plural_key else
                                              "must not be a plural"))
    return errors, warnings


# --- generation --------------------------------------------------------------------------------------

def cpp_string(text):
    out = []
    for ch in text:
        if ch == "\\":
            out.append("\\\\")
        elif ch == '"':
            out.append('\\"')
        elif ch == "\n":
            out.append("\\n")
        elif ord(ch) < 0x20 or ch == "\x7f":
            out.append("\\%03o" % ord(ch))
        else:
            out.append(ch)
    return "QStringLiteral(\"%s\")" % "".join(out)


def accessor_name(key):
    return key + "_" if key in CPP_KEYWORDS else key


def default_expression(key, nodes, params):
    """The built-in default as a C++ expression: fixed pieces and arguments joined in one pass."""
    pieces = []
    for node in nodes:
        if node[0] == "text":
            pieces.append(("text", node[1]))
        elif node[0] == "arg":
            param = params[node[1]]
            if "fixed" in param:
                pieces.append(("text", str(param["fixed"])))
            else:
                pieces.append(("arg", param["name"]))
        else:
            raise FormatError("%s: unexpected plural in a plain default" % key)
    merged = []
    for kind, value in pieces:
        if kind == "text" and merged and merged[-1][0] == "text":
            merged[-1] = ("text", merged[-1][1] + value)
        else:
            merged.append((kind, value))
    if not merged:
        return "QString()"
    parts = [cpp_string(v) if k == "text" else "l10n::argumentText(%s)" % v for k, v in merged]
    if merged[0][0] == "arg" and len(merged) == 1:
        return parts[0]
    return " + ".join(parts)


def source_digest(keys_bytes, ru_bytes):
    return hashlib.sha256(keys_bytes + b"\0" + ru_bytes).hexdigest()


HEADER_TOP = """// Generated by tools/l10n/generate_accessors.py from app/l10n/keys.json and app/l10n/messages_ru.json.
// Do not edit: change the sources and run the generator.
#pragma once

// One accessor per message key: the active catalogue's text, or the built-in Russian default when the
// active catalogue lacks the key. Instances carry no state; every accessor follows the locale that the
// last AppLocalizations::load made current. The accessor of the key "delete" is delete_().

#include <QString>
#include <QtGlobal>

#include <optional>

namespace moxil {

namespace l10n {
// SHA-256 of keys.json, a zero byte and messages_ru.json as the accessors were generated from.
const char *generatedSourceDigest();
// Number of accessors.
int generatedKeyCount();
} // namespace l10n

class AppLocalizations {
public:
    // Makes the locale current for every lookup and returns the accessors (defined with the delegate).
    static AppLocalizations load(const QString &languageCode, const QString &scriptCode = QString(),
                                 const std::optional<QString> &countryCode = std::nullopt);
    // The accessors of the current locale. A Qt widget has no localization scope to ask, so "the nearest
    // scope" is the last load: of() expects one to have happened (asserted in debug builds), maybeOf()
    // answers nullopt before the first load.
    static AppLocalizations of();
    static std::optional<AppLocalizations> maybeOf();

"""

HEADER_BOTTOM = """};

} // namespace moxil
"""

CPP_TOP = """// Generated by tools/l10n/generate_accessors.py from app/l10n/keys.json and app/l10n/messages_ru.json.
// Do not edit: change the sources and run the generator.
#include "generated/l10n/app_localizations.h"

#include "l10n/message_format.h"
#include "l10n/messages_all.h"

#include <QVariant>

namespace moxil {

"""


def generate(keys, ru, digest):
    header = [HEADER_TOP]
    cpp = [CPP_TOP]
    cpp.append('const char *l10n::generatedSourceDigest()\n{\n    return "%s";\n}\n\n' % digest)
    cpp.append("int l10n::generatedKeyCount()\n{\n    return %d;\n}\n" % len(keys))
    for key in sorted(keys):
        params = keys[key]
        if key not in ru:
            raise FormatError("messages_ru.json lacks %s" % key)
        source = DEFAULT_OVERRIDES.get(key, ru[key])
        nodes = Parser(source).parse()
        name = accessor_name(key)
        own = [p for p in params if "fixed" not in p]
        signature = ", ".join("%s%s%s" % (CPP_TYPES[p["type"]], "" if CPP_TYPES[p["type"]].endswith("&") else " ",
                                          p["name"]) for p in own)
        header.append("    QString %s(%s) const;\n" % (name, signature))
        arg_items = []
        for p in params:
            if "fixed" in p:
                arg_items.append("QVariant(qint64(%d))" % p["fixed"])
            else:
                arg_items.append("QVariant(%s)" % p["name"])
        args = "{%s}" % ", ".join(arg_items) if arg_items else "{}"
        cpp.append("\nQString AppLocalizations::%s(%s) const\n{\n" % (name, signature))
        if is_plural(nodes):
            cpp.append("    const QVariantList args%s;\n" % args)
            cpp.append("    if (std::optional<QString> text = l10n::lookupPlural(%s, args))\n" % cpp_string(key))
            cpp.append("        return *text;\n")
            cpp.append("    static const l10n::CompiledMessage builtIn = *l10n::CompiledMessage::compile(\n")
            cpp.append("        %s);\n" % cpp_string(source))
            cpp.append("    return l10n::formatBuiltIn(builtIn, args);\n}\n")
        else:
            cpp.append("    return l10n::lookupMessage(%s, %s,\n        %s);\n}\n" % (
                cpp_string(key), args, default_expression(key, nodes, params)))
    header.append(HEADER_BOTTOM)
    cpp.append("\n} // namespace moxil\n")
    return "".join(header), "".join(cpp)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--check", action="store_true", help="validate the sources and the generated files")
    parser.add_argument("--root", type=pathlib.Path, default=ROOT, help="the repository root")
    parser.add_argument("--out", type=pathlib.Path, help="write the generated files here instead")
    options = parser.parse_args()

    l10n_dir = options.root / "app" / "l10n"
    out_dir = options.out or options.root / "app" / "generated" / "l10n"
    keys_bytes = (l10n_dir / "keys.json").read_bytes()
    ru_bytes = (l10n_dir / "messages_ru.json").read_bytes()
    keys = json.loads(keys_bytes.decode("utf-8"))
    ru = json.loads(ru_bytes.decode("utf-8"))

    errors, warnings = validate(l10n_dir, keys)
    for w in warnings:
        print("warning:", w, file=sys.stderr)
    try:
        header, cpp = generate(keys, ru, source_digest(keys_bytes, ru_bytes))
    except FormatError as e:
        errors.append(str(e))
        header = cpp = None

    if options.check:
        if header is not None:
            for name, text in (("app_localizations.h", header), ("app_localizations.cpp", cpp)):
                path = out_dir / name
                if not path.exists() or path.read_text(encoding="utf-8") != text:
                    errors.append("%s is out of date: run tools/l10n/generate_accessors.py" % path)
        for e in errors:
            print("error:", e, file=sys.stderr)
        if not errors:
            print("translation sources and generated accessors agree (%d keys)" % len(keys))
        return 1 if errors else 0

    if errors:
        for e in errors:
            print("error:", e, file=sys.stderr)
        if header is None:
            return 1
    out_dir.mkdir(parents=True, exist_ok=True)
    (out_dir / "app_localizations.h").write_text(header, encoding="utf-8")
    (out_dir / "app_localizations.cpp").write_text(cpp, encoding="utf-8")
    print("wrote %s (%d accessors)" % (out_dir, len(keys)))
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
