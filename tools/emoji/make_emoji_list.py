#!/usr/bin/env python3
"""Writes app/presentation/assets/emoji_list.txt, the emoji offered by the editors' emoji grid.

The first entries are the hand-picked faces, gestures, people and roles below, written here without their
zero-width joiners (U+200D); each is matched against the Unicode emoji test file and written in its
fully-qualified form, so joiners and presentation selectors come back. The list is then filled up to 1,082
entries from the same file, skin-tone variants left out, in the order of the groups listed in FILL_GROUPS.

Source: Debian's unicode-data package (apt-get install unicode-data), /usr/share/unicode/emoji/emoji-test.txt.
Run once from the repository root and commit the result:
    python3 tools/emoji/make_emoji_list.py
"""
import sys
from pathlib import Path

TEST_FILE = Path("/usr/share/unicode/emoji/emoji-test.txt")
OUT = Path(__file__).resolve().parents[2] / "app/presentation/assets/emoji_list.txt"
TOTAL = 1082
ZWJ = "\u200d"
VS16 = "\ufe0f"
TONES = {chr(c) for c in range(0x1F3FB, 0x1F400)}
FILL_GROUPS = ["Smileys & Emotion", "Animals & Nature", "Food & Drink", "Activities", "Travel & Places",
               "Objects", "Symbols", "Flags", "People & Body"]

HEAD = """
😀 😃 😄 😁 😆 😅 🤣 😂 🙂 🙃 😉 😊 😇 🥰 😍 🤩 😘 😗 ☺️ 😚 😙 🥲 😋 😛 😜 🤪 😝 🤑 🤗 🤭 🤫 🤔 🤐 🤨 😐 😑 😶
😏 😒 🙄 😬 🤥 😌 😔 😪 🤤 😴 😷 🤒 🤕 🤢 🤮 🤧 🥵 🥶 🥴 😵 🤯 🤠 🥳 🥸 😎 🤓 🧐 😕 😟 🙁 ☹️ 😮 😯 😲 😳 🥺 😦
😧 😨 😰 😥 😢 😭 😱 😖 😣 😞 😓 😩 😫 🥱 😤 😡 😠 🤬 😈 👿 💀 ☠️ 💩 🤡 👹 👺 👻 👽 👾 🤖 👋 🤚 🖐️ ✋ 🖖 👌 🤌
🤏 ✌️ 🤞 🤟 🤘 🤙 👈 👉 👆 🖕 👇 ☝️ 👍 👎 ✊ 👊 🤛 🤜 👏 🙌 🫶 👐 🤲 🤝 🙏 ✍️ 💅 🤳 💪 🦾 🦿 🦵 🦶 👂 🦻 👃 🫀
🫁 🧠 🦷 🦴 👀 👁️ 👅 👄 💋 🩸 👶 🧒 👦 👧 🧑 👱 👨 🧔 👩 🧓 👴 👵 🧙 🧚 🧛 🧜 🧝 🧞 🧟 🧌 🦸 🦹 🎅 🤶 🤴 👸 👮
💂 🥷 🕵️ 👷 🧑⚕️ 🧑🌾 🧑🍳 🧑🔧 🧑🏭 🧑💼 🧑🔬 🧑💻 🧑🎤 🧑🎨 🧑✈️ 🧑🚀 🧑⚖️ 🧑🚒 🧑🏫 🧑🏻 🧑🦯 🧑🦽 🧑🦼 🧑🤝🧑 💆 💇 🚶
🧍 🧎 🏃 💃 🕺 🧖 🧗 🏋️ 🤸 🤼 🤺 ⛹️ 🤾 🏊
""".split()


def read_test_file():
    """Fully-qualified entries as (group, text), in file order."""
    entries, group = [], None
    for line in TEST_FILE.read_text(encoding="utf-8").splitlines():
        if line.startswith("# group:"):
            group = line.split(":", 1)[1].strip()
        elif "; fully-qualified" in line:
            codes = line.split(";", 1)[0].split()
            entries.append((group, "".join(chr(int(c, 16)) for c in codes)))
    return entries


def restore(text, qualified):
    """The fully-qualified form of text whose joiners may have been lost."""
    if text in qualified:
        return text
    stripped = text.replace(ZWJ, "").replace(VS16, "")
    for candidate in qualified:
        if candidate.replace(ZWJ, "").replace(VS16, "") == stripped and ZWJ in candidate:
            return candidate
    sys.exit(f"no fully-qualified emoji for {text!r} ({' '.join(f'{ord(c):X}' for c in text)})")


def main():
    entries = read_test_file()
    qualified = [text for _, text in entries]
    qualified_set = set(qualified)
    out = []
    for text in HEAD:
        fixed = restore(text, qualified_set) if text not in qualified_set else text
        if fixed not in qualified_set:
            fixed = restore(text, qualified)
        out.append(fixed)
    assert len(out) == 226, len(out)
    seen = set(out)
    for group in FILL_GROUPS:
        for g, text in entries:
            if len(out) == TOTAL:
                break
            if g != group or text in seen or any(c in TONES for c in text):
                continue
            out.append(text)
            seen.add(text)
    assert len(out) == TOTAL, len(out)
    OUT.write_text("\n".join(out) + "\n", encoding="utf-8")
    print(f"wrote {len(out)} entries to {OUT}")


if __name__ == "__main__":
    main()
