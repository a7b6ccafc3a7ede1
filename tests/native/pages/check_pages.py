#!/usr/bin/env python3
"""Reads the pages that pages_fixture wrote with Python's own XML and HTML
parsers, and checks the signed payload with hashlib and base64.

usage: check_pages.py FOLDER PORTAL_ORIGIN SIGNING_STRING_HEX
"""
import base64
import hashlib
import html.parser
import json
import re
import sys
import unittest
import urllib.parse
import xml.etree.ElementTree as ElementTree

FOLDER, ORIGIN, SIGNING_HEX = sys.argv[1:4]
del sys.argv[1:4]
SIGNING = bytes.fromhex(SIGNING_HEX)
with open(f"{FOLDER}/expected.json", encoding="utf-8") as f:
    EXPECTED = json.load(f)
IMAGES = {"bg.gif", "btn_green2.gif", "btn_green2-o.gif", "top.jpg",
          "null.gif", "gameprv.gif"}


class Page(html.parser.HTMLParser):
    """The parts of a page the checks look at. Cells inside comments are
    not cells, as in a browser."""

    def __init__(self, raw):
        super().__init__(convert_charrefs=True)
        self.raw = raw
        self.text = raw.decode("windows-1252")
        self.comments, self.images, self.links, self.inputs = [], [], [], []
        self.forms, self.metas, self.style = [], [], ""
        self.title = ""
        self.tables = []  # each: list of rows, each a list of cell texts
        self._open_tables, self._cell, self._in = [], None, None
        self.feed(self.text)
        self.close()

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag == "img":
            self.images.append(attrs)
        elif tag == "a":
            self.links.append(dict(attrs, text=""))
            self._in = "a"
        elif tag == "input":
            self.inputs.append(attrs)
        elif tag == "form":
            self.forms.append(attrs)
        elif tag == "meta":
            self.metas.append(attrs)
        elif tag in ("title", "style"):
            self._in = tag
        elif tag == "table":
            self._open_tables.append([])
        elif tag == "tr":
            self._open_tables[-1].append([])
        elif tag in ("td", "th"):
            self._cell = ""

    def handle_endtag(self, tag):
        if tag in ("td", "th") and self._cell is not None:
            self._open_tables[-1][-1].append(self._cell.strip())
            self._cell = None
        elif tag == "table":
            self.tables.append(self._open_tables.pop())
        elif tag in ("a", "title", "style"):
            self._in = None

    def handle_data(self, data):
        if self._cell is not None:
            self._cell += data
        if self._in == "a":
            self.links[-1]["text"] += data
        elif self._in == "title":
            self.title += data
        elif self._in == "style":
            self.style += data

    def handle_comment(self, data):
        self.comments.append(data)


class Element:
    def __init__(self, tag, attrs):
        self.tag, self.attrs, self.children, self.text = tag, attrs, [], ""

    def find_all(self, tag):
        return [c for c in self.children if c.tag == tag]


class Tree(html.parser.HTMLParser):
    """The page as a tree of elements, for its structure."""
    VOID = {"img", "input", "meta", "br"}

    def __init__(self, text):
        super().__init__(convert_charrefs=True)
        self.root = Element("#document", {})
        self._open = [self.root]
        self.feed(text)
        self.close()

    def handle_starttag(self, tag, attrs):
        element = Element(tag, dict(attrs))
        self._open[-1].children.append(element)
        if tag not in self.VOID:
            self._open.append(element)

    def handle_endtag(self, tag):
        if tag not in self.VOID:
            assert self._open[-1].tag == tag, (self._open[-1].tag, tag)
            self._open.pop()

    def handle_data(self, data):
        self._open[-1].text += data


def read_page(name):
    with open(f"{FOLDER}/{name}", "rb") as f:
        return Page(f.read())


def app_path():
    directory = EXPECTED["libraryDirectory"].lstrip("/")
    return directory.replace("\\", "/").replace(" ", "%20")


def query(event2):
    return (f"?kvp={EXPECTED['distributionMark']}&referer2=ruvoreviv"
            f"&event1=vovora_{EXPECTED['gameName']}&event2={event2}")


def address(text):
    """An address as the browser takes it: where it leads, and its query's
    values decoded."""
    parts = urllib.parse.urlsplit(text)
    values = urllib.parse.parse_qs(parts.query, keep_blank_values=True,
                                   strict_parsing=True, encoding="cp1252")
    return (f"{parts.scheme}://{parts.netloc}{parts.path}", parts.fragment,
            {key: value for key, value in values.items()})


def expected_query(variant, event2, goto=None):
    values = {"kvp": [variant["distributionMark"]], "referer2": ["ruvoreviv"],
              "event1": ["vovora_" + variant["gameName"]], "event2": [event2]}
    if goto is not None:
        values["goto"] = [goto]
    return values


def skeleton(raw):
    """Every element with the names of its attributes, every end tag and
    comment, in document order: what a page is made of, without its text
    and attribute values."""
    events = []

    class Parser(html.parser.HTMLParser):
        def handle_starttag(self, tag, attrs):
            events.append(("start", tag, tuple(sorted(n for n, _ in attrs))))

        def handle_endtag(self, tag):
            events.append(("end", tag))

        def handle_comment(self, data):
            events.append(("comment",))

        def handle_decl(self, decl):
            events.append(("declaration", decl))

    parser = Parser(convert_charrefs=True)
    parser.feed(raw.decode("windows-1252"))
    parser.close()
    return events


class EveryPage(unittest.TestCase):
    def test_frame(self):
        prefix = f"file:///{app_path()}/RIDORuveza/"
        for name in EXPECTED["pages"]:
            with self.subTest(page=name):
                page = read_page(name)
                marks = re.findall(rb"<!-- saved from url=\((\d{4})\)(\S+) -->",
                                   page.raw)
                self.assertEqual(2 if name == "no_scores.html" else 1,
                                 len(marks))
                self.assertTrue(page.raw.startswith(b"<!-- saved from url="))
                for digits, address in marks:
                    self.assertEqual(int(digits), len(address))
                    self.assertTrue(address.decode().startswith(ORIGIN))
                self.assertEqual("Vaderuvaz Versenden", page.title)
                self.assertIn({"http-equiv": "Content-Type",
                               "content": "text/html; charset=windows-1252"},
                              page.metas)
                self.assertIsNone(re.search(rb"%[A-Za-z_]+%", page.raw))
                self.assertNotIn(b"\n", page.raw.replace(b"\r\n", b""))
                sources = {image["src"] for image in page.images}
                self.assertTrue(all(s.startswith(prefix) for s in sources),
                                sources)
                self.assertEqual(IMAGES - {"bg.gif", "btn_green2.gif",
                                           "btn_green2-o.gif"},
                                 {s[len(prefix):] for s in sources})
                for image in ("bg.gif", "btn_green2.gif", "btn_green2-o.gif"):
                    self.assertIn(f"url({prefix}{image})", page.style)
                self.assertIn('height="100%"', page.text)


class SendPage(unittest.TestCase):
    def check(self, name, variant=EXPECTED, folder=""):
        expected = variant["pages"][name]
        page = read_page(folder + name)
        self.assertEqual(1, len(page.forms))
        form = page.forms[0]
        self.assertEqual("SendForm", form["name"])
        self.assertEqual("post", form["method"])
        if variant is EXPECTED:
            self.assertEqual(ORIGIN + EXPECTED["postUrl"] + query("post"),
                             form["action"])
        self.assertEqual((ORIGIN + variant["postUrl"], "",
                          expected_query(variant, "post")),
                         address(form["action"]))
        button = [link for link in page.links
                  if link.get("class") == "buttongreen2"]
        self.assertEqual([("javascript:document.SendForm.submit();",
                           "Versenden")],
                         [(link["href"], link["text"]) for link in button])

        data = [i for i in page.inputs if i.get("name") == "Data1"]
        self.assertEqual(1, len(data))
        self.assertEqual("hidden", data[0]["type"])
        payload = data[0]["value"]
        # The attribute holds the payload's bytes exactly, with no entity.
        self.assertIn(f'value="{payload}"'.encode(), page.raw)
        self.check_payload(payload, expected, variant)

        results = [t for t in page.tables if t and t[0][:1] == ["Nickname"]]
        self.assertEqual(1, len(results))
        rows = results[0]
        many = expected["levels"] > 1
        self.assertEqual((["Nickname", "Spielmodus", "Punktestand"] if many
                          else ["Nickname", "Punktestand"]), rows[0])
        shown = [[r["name"], r["caption"], str(r["points"])] if many
                 else [r["name"], str(r["points"])] for r in expected["rows"]]
        self.assertEqual(shown, rows[1:])
        self.assertEqual(0 if many else len(expected["rows"]) + 1,
                         sum(1 for c in page.comments if "Spielmodus" in c or
                             "hsitem" in c))
        colours = re.findall(r'<tr bgcolor="(#[0-9A-F]{6})"><td bgcolor="\1"',
                             page.text)
        self.assertEqual([("#EFF5E4", "#E1E8D6")[i % 2]
                          for i in range(len(expected["rows"]))], colours)

    def check_payload(self, payload, expected, variant):
        signature, text = payload[:32], payload[32:]
        self.assertRegex(signature, "^[0-9A-F]{32}$")
        self.assertEqual(
            hashlib.md5(SIGNING + text.encode("ascii")).hexdigest().upper(),
            signature)
        self.assertEqual(0, len(text) % 4)
        document = base64.b64decode(text, validate=True)
        self.assertTrue(document.endswith(b"</Data>\r\n"))
        self.assertNotIn(b"\n", document[:-2])
        self.assertIsNone(re.search(rb">\s+<", document))
        root = ElementTree.fromstring(document)
        self.assertEqual("Data", root.tag)
        self.assertEqual(["App"] + ["Score"] * len(expected["rows"]),
                         [child.tag for child in root])
        app = root.find("App")
        self.assertEqual(EXPECTED["machineId"], app.findtext("UID"))
        self.assertEqual(variant["gameVersion"], app.findtext("GAMEVER"))
        for score, row in zip(root.findall("Score"), expected["rows"]):
            self.assertEqual(["Name", "Points", "Level", "PTime", "MKNum",
                              "KKNum", "MLen"], [c.tag for c in score])
            self.assertEqual(row["name"], score.findtext("Name"))
            self.assertEqual(row["points"], int(score.findtext("Points")))
            self.assertEqual(row["level"], int(score.findtext("Level")))
            for tag, key in (("PTime", "ptime"), ("MKNum", "mknum"),
                             ("KKNum", "kknum"), ("MLen", "mlen")):
                self.assertEqual({"type": "text"}, score.find(tag).attrib)
                self.assertEqual(row[key], int(score.findtext(tag)))

    def test_three_levels(self):
        self.check("send_levels.html")

    def test_one_level(self):
        self.check("send_one_level.html")

    def test_hostile_values(self):
        for name in ("send_levels.html", "send_one_level.html"):
            with self.subTest(page=name):
                self.check(name, EXPECTED["hostile"], "hostile/")


HEADINGS = {"send": "VADERUVAZ VERSENDEN", "no_scores": "VADERUVAZ VERSENDEN",
            "go_online": "INTERNET-VERBINDUNG HERSTELLEN"}
# The paragraphs as they stand in the page, entities included.
PARAGRAPHS = {
    "send": "<p>Jetzt kannst du deine Spielergebnisse ver&ouml;ffentlichen "
            "und an der Online-Meisterschaft teilnehmen! Stelle deine "
            "Internet-Verbindung her und dr&uuml;cke auf den Button "
            "&quot;Versenden&quot;. Viel Erfolg!</p>",
    "no_scores": "<p><b>ACHTUNG!</b><br>\r\nBEVOR DU DEINE SPIELERGEBNISSE "
                 "ZUR ONLINE-MEISTERSCHAFT VERSCHICKST,\r\nMUSST DU ERST "
                 "MINDESTENS EINMAL DAS SPIEL SPIELEN!</p>",
    "go_online": "<p>DIESER VORGANG BEN&Ouml;TIGT EINE INTERNET-VERBINDUNG. "
                 "STELL ALSO SICHER, DASS DU ONLINE BIST UND DR&Uuml;CKE "
                 "DANACH AUF &#8222;Fortsetzen&#8220;.</p>",
}


def kind_of(name):
    return "send" if name.startswith("send") else name[:-len(".html")]


class PageContent(unittest.TestCase):
    """The frame, the style sheet and the content cell of every page."""

    def setUp(self):
        self.prefix = f"file:///{app_path()}/RIDORuveza/"

    def images(self, element):
        return [(image.attrs["src"][len(self.prefix):], image.attrs["width"],
                 image.attrs["height"]) for image in element.find_all("img")]

    def check_style(self, style):
        style = style.strip()
        self.assertTrue(style.startswith("<!--") and style.endswith("-->"))
        rules = {selector.strip(): body for selector, body in
                 re.findall(r"([^{}]+)\{([^{}]*)\}", style[4:-3])}
        p = self.prefix
        expected = {
            "body": ["margin: 0px;", f"url({p}bg.gif)"],
            "td, th": ["color: #435441;",
                       "font: 11px Verdana, Arial, Helvetica, sans-serif;"],
            "th": ["font-weight: bold;"],
            "a.buttongreen2, a.buttongreen2:visited": [
                "display: block;", "color: #540028;", "width: 115px;",
                "height: 24px;", "text-align: center;", "padding: 4px 0px;"],
            "a.buttongreen2": [f"url({p}btn_green2.gif)", "no-repeat"],
            "a.buttongreen2:hover": [f"url({p}btn_green2-o.gif)",
                                     "no-repeat"],
            "h1": ["font: bold 16px Arial, Helvetica, sans-serif;"],
            ".hsitem": ["padding: 5px 15px;"],
        }
        self.assertEqual(sorted(expected), sorted(rules))
        for selector, declarations in expected.items():
            for declaration in declarations:
                self.assertIn(declaration, rules[selector], selector)

    def check_content(self, cell, kind):
        children = cell.children
        if kind == "send":
            self.assertEqual(["form"], [c.tag for c in children])
            children = children[0].children
        self.assertEqual(["h1", "p", "p"], [c.tag for c in children])
        self.assertEqual(HEADINGS[kind], children[0].text)
        self.assertEqual({"align": "right"}, children[2].attrs)
        self.assertEqual(["input", "a"] if kind == "send" else ["a"],
                         [c.tag for c in children[2].children])

    def test_frame_and_content(self):
        table = {"width": "558", "border": "0", "cellpadding": "0",
                 "cellspacing": "0"}
        for name in EXPECTED["pages"]:
            with self.subTest(page=name):
                kind = kind_of(name)
                page = read_page(name)
                self.assertIn(PARAGRAPHS[kind], page.text)
                self.check_style(page.style)
                body = Tree(page.text).root.find_all("html")[0].find_all(
                    "body")[0]
                outer = body.find_all("table")
                self.assertEqual([dict(table, height="100%", align="center")],
                                 [t.attrs for t in outer])
                cells = [td for tr in outer[0].find_all("tr")
                         for td in tr.find_all("td")]
                self.assertEqual([{"valign": "top", "bgcolor": "#EFF5E4"}],
                                 [td.attrs for td in cells])
                inner = cells[0].find_all("table")
                self.assertEqual([table], [t.attrs for t in inner])
                rows = inner[0].find_all("tr")
                self.assertEqual([1, 5, 1, 1, 1],
                                 [len(r.find_all("td")) for r in rows])
                banner, middle, space, below, last = (
                    r.find_all("td") for r in rows)
                self.assertEqual([("top.jpg", "558", "78")],
                                 self.images(banner[0]))
                self.assertEqual({"valign": "top"}, rows[1].attrs)
                self.assertEqual(["15", "149", "30", None, "30"],
                                 [td.attrs.get("width") for td in middle])
                self.assertEqual(
                    [[("null.gif", "15", "15")],
                     [("gameprv.gif", "149", "112")],
                     [("null.gif", "30", "30")], [],
                     [("null.gif", "30", "30")]],
                    [self.images(td) for td in middle])
                self.check_content(middle[3], kind)
                self.assertEqual("#EFF5E4", space[0].attrs.get("bgcolor"))
                self.assertEqual("\xa0", space[0].text)
                if kind == "send":
                    self.assertEqual("#EFF5E4", below[0].attrs.get("bgcolor"))
                    self.assertEqual([table], [t.attrs for t in
                                               below[0].find_all("table")])
                else:
                    self.assertEqual([], below[0].children)
                    self.assertEqual("", below[0].text)
                self.assertIsNone(last[0].attrs.get("bgcolor"))
                self.assertEqual("\xa0", last[0].text)


class PagesWithoutResults(unittest.TestCase):
    def test_links(self):
        for variant, folder in ((EXPECTED, ""), (EXPECTED["hostile"],
                                                 "hostile/")):
            for name, event2, text in (
                    ("no_scores.html", "look_game_empty", "Zu TOP"),
                    ("go_online.html", "look_game", "Fortsetzen")):
                with self.subTest(page=folder + name):
                    page = read_page(folder + name)
                    self.assertEqual([], page.forms)
                    self.assertEqual([], page.inputs)
                    button = [link for link in page.links
                              if link.get("class") == "buttongreen2"]
                    self.assertEqual([text], [b["text"] for b in button])
                    href = button[0]["href"]
                    if variant is EXPECTED:
                        self.assertEqual(
                            ORIGIN + "/bitrix/redirect.php" + query(event2) +
                            "&goto=" + EXPECTED["scoreUrl"], href)
                    self.assertEqual(
                        (ORIGIN + "/bitrix/redirect.php", "",
                         expected_query(variant, event2, variant["scoreUrl"])),
                        address(href))


class HostilePages(unittest.TestCase):
    """The pages of a configuration and a distribution mark whose every
    value holds quotes, angle brackets, ampersands and an element that
    would run script are made of exactly the elements, attributes and
    comments of the plain pages: the values stay text and attribute
    values (their arrival is checked with the plain pages')."""

    def test_same_elements_and_attributes(self):
        for name in EXPECTED["pages"]:
            with self.subTest(page=name):
                self.assertEqual(skeleton(read_page(name).raw),
                                 skeleton(read_page("hostile/" + name).raw))

    def test_images_in_the_library_folder(self):
        folder = EXPECTED["hostile"]["libraryDirectory"].lstrip("/")
        for name in EXPECTED["pages"]:
            with self.subTest(page=name):
                page = read_page("hostile/" + name)
                sources = [image["src"] for image in page.images]
                sources += re.findall(r"url\(([^)]*)\)", page.style)
                self.assertEqual(8, len(sources))
                for source in sources:
                    self.assertTrue(source.startswith("file:///"), source)
                    self.assertEqual(
                        folder + "/RIDORuveza",
                        urllib.parse.unquote(source[len("file:///"):],
                                             encoding="latin-1").rsplit("/", 1)[0])


if __name__ == "__main__":
    unittest.main(verbosity=2)
