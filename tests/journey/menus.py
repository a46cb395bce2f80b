"""The menu bar's items as the program draws them, read from the same
templates the program reads (src/app/menus/data/menu_bar_templates.txt):
where each item of a drop-down lies, so that a step names a menu path by
its labels ("File", "Export", "Export firing system script...") and the
journey clicks where a person would.

A drop-down is 1 pixel of frame, then 22 pixels an item and 8 a separator.
Sub-menus the program fills when it opens them ([children] empty in the
templates) are named by the position of the item in them: "#3" is the
fourth row.

The editors' command tables (src/app/session/*/vey_*_commands.cpp) may
put items of their own in, each just before an item of the templates; the
bar read here holds them where the program puts them."""
import glob
import os
import re

ITEM_HEIGHT = 22
SEPARATOR_HEIGHT = 8
FRAME = 1


def _tokens(text):
    i = 0
    while i < len(text):
        c = text[i]
        if c.isspace():
            i += 1
        elif text.startswith("//", i):
            i = text.find("\n", i)
            i = len(text) if i < 0 else i
        elif c in "[]":
            yield c
            i += 1
        elif c == '"':
            j = i + 1
            out = []
            while text[j] != '"':
                if text[j] == "\\":
                    j += 1
                out.append(text[j])
                j += 1
            yield ("str", "".join(out))
            i = j + 1
        else:
            match = re.compile(r"[^\s\[\]]+").match(text, i)
            yield ("sym", match.group(0))
            i = match.end()


def parse(text):
    stack = [[]]
    for token in _tokens(text):
        if token == "[":
            stack.append([])
        elif token == "]":
            done = stack.pop()
            stack[-1].append(done)
        else:
            stack[-1].append(token)
    return stack[0][0]


class Item:
    def __init__(self, node):
        self.separator = node[0] == ("sym", "separator")
        self.label = None if self.separator else node[0][1].lstrip("|")
        self.id = None if self.separator else node[3][1]
        self.children = None
        if not self.separator and isinstance(node[4], list) and node[4] and node[4][0] == ("sym", "children"):
            self.children = [Item(child) for child in node[4][1:]]

    def __repr__(self):
        return "<%s>" % ("---" if self.separator else self.label)


# A command table's menu item: {u"before", u"id", u"||label", u"refusal"}.
_TABLE_ITEM = re.compile(r'\{u"(menuItem\w+)",\s*u"(menuItem\w+)",\s*u"((?:[^"\\]|\\.)*)",\s*u"(\w+)"\}')


def table_items(root):
    """The menu items of the editors' command tables as (before, Item),
    table by table in the order of their folders' names; only two items
    placed before one item would show the program's own order of tables."""
    found = []
    for path in sorted(glob.glob(os.path.join(root, "src", "app", "session", "*", "vey_*_commands.cpp"))):
        with open(path, encoding="utf-8") as f:
            for before, ident, label, _ in _TABLE_ITEM.findall(f.read()):
                found.append((before, Item([("str", label), ("sym", "false"), ("sym", "false"), ("sym", ident),
                                            [("sym", "safeEditorCommand")]])))
    return found


def _insert_before(items, before, item):
    for i, other in enumerate(items):
        if other.separator:
            continue
        if other.id == before:
            items.insert(i, item)
            return True
        if other.children is not None and _insert_before(other.children, before, item):
            return True
    return False


def read_bar(path, admin=False):
    """The top-level menus in the order of the bar, with the command
    tables' items (the source tree is the one the templates are in)."""
    with open(path, encoding="utf-8") as f:
        templates = parse(f.read())
    if not admin:
        templates = templates[:3]
    bar = [Item(node) for template in templates for node in template]
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(path)), "..", "..", "..", ".."))
    for before, item in table_items(root):
        _insert_before(bar, before, item)
    return bar


# Items that the program leaves out of a drop-down unless admin mode is on.
ADMIN_ONLY = {"Crash Corvel3D..."}


def visible(items, admin=False):
    return [i for i in items if admin or i.separator or i.label not in ADMIN_ONLY]


def row_top(items, name):
    """The top of the row `name` in a drop-down of `items`, and the item."""
    if name.startswith("#"):
        return FRAME + int(name[1:]) * ITEM_HEIGHT, None
    top = FRAME
    for item in items:
        if item.separator:
            top += SEPARATOR_HEIGHT
            continue
        if item.label == name:
            return top, item
        top += ITEM_HEIGHT
    raise KeyError("no item %r among %s" % (name, [i.label for i in items if not i.separator]))


def drop_down_height(items):
    return 2 * FRAME + sum(SEPARATOR_HEIGHT if i.separator else ITEM_HEIGHT for i in items)
