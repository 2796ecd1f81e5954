#!/usr/bin/env python3
"""Adds new message keys to every translation source at once, then regenerates the accessor.

    add_keys.py NEW_KEYS.json [NEW_KEYS.json ...]

Each input file is one JSON object from key to entry:

    {
      "resendMessage": {
        "params": [],                                   # as in keys.json, in accessor order
        "texts": {"en": "Resend", "ru": "Отправить снова", "de": "...", ...}
      }
    }

Every entry needs a text for each of the 25 languages. A key that already exists with the same parameters
has its texts replaced (so a batch can be corrected and run again); a key that exists with other parameters
is refused. The sources are rewritten in their canonical form and the generator is run with its check, so a
text that is not valid MessageFormat fails here and nothing is written. Several engineers may run this at the
same time: the whole read-modify-write happens under an exclusive lock on app/l10n/keys.json.
"""

import fcntl
import json
import pathlib
import re
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
L10N = ROOT / "app" / "l10n"
LANGUAGES = "en ru zh es fr de tr uz it el pt ar fa he ja th vi id ms hi pl fi da nl no".split()


def load(path):
    return json.loads(path.read_text(encoding="utf-8"))


def dump(path, data):
    path.write_text(json.dumps(data, ensure_ascii=False, indent=2, sort_keys=True) + "\n", encoding="utf-8")


def dump_keys(path, keys):
    # keys.json keeps one key per line with its parameter list inline.
    lines = ["  %s: %s" % (json.dumps(k), json.dumps(v, ensure_ascii=False)) for k, v in sorted(keys.items())]
    path.write_text("{\n" + ",\n".join(lines) + "\n}\n", encoding="utf-8")


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    entries = {}
    for name in argv[1:]:
        for key, entry in load(pathlib.Path(name)).items():
            if not re.fullmatch(r"[a-z][A-Za-z0-9_]*", key):
                sys.exit("%s: key %r is not a lowerCamelCase identifier" % (name, key))
            missing = [code for code in LANGUAGES if not entry.get("texts", {}).get(code)]
            if missing:
                sys.exit("%s: key %r has no text for %s" % (name, key, ", ".join(missing)))
            entries[key] = entry

    keys_path = L10N / "keys.json"
    with open(keys_path, "r+", encoding="utf-8") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        keys = load(keys_path)
        sources = {code: load(L10N / ("messages_%s.json" % code)) for code in LANGUAGES}
        backup = {path: path.read_text(encoding="utf-8") for path in [keys_path] + list(L10N.glob("messages_*.json"))}
        for key, entry in entries.items():
            params = entry.get("params", [])
            if key in keys and keys[key] != params:
                sys.exit("key %r exists with other parameters: %s" % (key, json.dumps(keys[key])))
            keys[key] = params
            for code in LANGUAGES:
                sources[code][key] = entry["texts"][code]
        dump_keys(keys_path, keys)
        for code, data in sources.items():
            dump(L10N / ("messages_%s.json" % code), data)
        readme = L10N / "README.md"
        readme.write_text(re.sub(r"exactly the \d+ keys", "exactly the %d keys" % len(keys),
                                 readme.read_text(encoding="utf-8")), encoding="utf-8")
        generator = ROOT / "tools" / "l10n" / "generate_accessors.py"
        result = subprocess.run([sys.executable, str(generator)], cwd=ROOT)
        if result.returncode == 0:
            result = subprocess.run([sys.executable, str(generator), "--check"], cwd=ROOT)
        if result.returncode != 0:
            for path, text in backup.items():
                path.write_text(text, encoding="utf-8")
            subprocess.run([sys.executable, str(generator)], cwd=ROOT)
            sys.exit("the new texts were refused; the sources are unchanged")
    print("added or updated %d keys; %d keys in all" % (len(entries), len(keys)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
