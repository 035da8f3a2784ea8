"""The playground in a real browser: Debian's Chromium, driven by Selenium.

Each test opens the built page from disk (file://) in a fresh Chromium
profile, does what an author would, and checks what the page shows against
the command-line tool run on the same bytes. The conformance corpus runs
through window.quorvane.translate in every mode.

    python3 browser_test.py --site DIR --single FILE --native-build DIR [TEST...]

--native-build is a native build (the dev preset) holding the command-line
tool and quorvane_print_preset_code. The benchmark test prints the sizes
and the timings; it asserts the size budgets, never a time.
"""

import argparse
import gzip
import json
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import unittest
from pathlib import Path

from selenium import webdriver
from selenium.common.exceptions import TimeoutException
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select, WebDriverWait

SOURCE = Path(__file__).resolve().parents[2]
CORPUS = SOURCE / "tests/data/conformance"
EXAMPLES = SOURCE / "examples"
MODES = ["exec", "plus", "assign", "linear"]
CHROMIUM_FLAGS = [
    "--headless",
    "--no-sandbox",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
    "--window-size=1400,1000",
]

options = argparse.Namespace()

# Bytes as the page holds them: one character per byte, Windows-1252, with
# the five bytes the code page leaves undefined as the control characters
# of the same number (as the browser's decoder has them).
BYTE_CHARS = []
for _byte in range(256):
    try:
        BYTE_CHARS.append(bytes([_byte]).decode("cp1252"))
    except UnicodeDecodeError:
        BYTE_CHARS.append(chr(_byte))


def as_page_text(data):
    return "".join(BYTE_CHARS[byte] for byte in data)


def host_text(text):
    """Typed text as the host's edit boxes (and the tool) give it: LF becomes CR LF."""
    return re.sub(r"(?<!\r)\n", "\r\n", text)


def cli(*args, input_bytes=None, check=False):
    """The command-line tool's standard output and error, as bytes."""
    tool = Path(options.native_build) / "cli/quorvane"
    done = subprocess.run([str(tool), *args], input=input_bytes, capture_output=True, timeout=120)
    if check and done.returncode not in (0, 1):
        raise AssertionError(f"quorvane {' '.join(args)} failed: {done.stderr!r}")
    return done.stdout, done.stderr


class Browser:
    """Chromium with a profile of its own, removed afterwards."""

    def __init__(self):
        self.profile = tempfile.mkdtemp(prefix="quorvane-chromium-")
        chrome = webdriver.ChromeOptions()
        chrome.binary_location = "/usr/bin/chromium"
        for flag in CHROMIUM_FLAGS:
            chrome.add_argument(flag)
        chrome.add_argument(f"--user-data-dir={self.profile}")
        chrome.set_capability("goog:loggingPrefs", {"browser": "ALL", "performance": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=chrome)

    def close(self):
        self.driver.quit()
        shutil.rmtree(self.profile, ignore_errors=True)

    def open(self, url):
        self.driver.get(url)
        WebDriverWait(self.driver, 30).until(
            lambda driver: driver.execute_script("return document.documentElement.dataset.ready")
        )
        ready = self.driver.execute_script("return document.documentElement.dataset.ready")
        if ready != "true":
            raise AssertionError(f"the page did not start: {self.text('#result-note')}")

    def run(self, script, *args):
        return self.driver.execute_script(script, *args)

    def find(self, selector):
        return self.driver.find_element(By.CSS_SELECTOR, selector)

    def find_all(self, selector):
        return self.driver.find_elements(By.CSS_SELECTOR, selector)

    # Read in one call each: the page may render anew between two calls.
    def text(self, selector):
        return self.run("return document.querySelector(arguments[0])?.textContent ?? null", selector)

    def texts(self, selector):
        return self.run(
            "return [...document.querySelectorAll(arguments[0])].map((node) => node.textContent)", selector
        )

    def wait(self, condition, message, seconds=10):
        try:
            return WebDriverWait(self.driver, seconds).until(lambda _: condition())
        except TimeoutException:
            raise AssertionError(message) from None

    def type_into(self, editor_selector, keys):
        """Replaces the text of a CodeMirror editor by typing."""
        content = self.find(f"{editor_selector} .cm-content")
        content.click()
        content.send_keys(Keys.CONTROL, "a")
        content.send_keys(Keys.DELETE)
        content.send_keys(keys)

    def requested_urls(self):
        """Every URL the browser asked for since the last call."""
        urls = []
        for entry in self.driver.get_log("performance"):
            message = json.loads(entry["message"])["message"]
            if message["method"] == "Network.requestWillBeSent":
                urls.append(message["params"]["request"]["url"])
        return urls

    def diagnostics(self):
        return self.run(
            """return [...document.querySelectorAll('[data-testid="diagnostic"]')].map(
                 ({dataset: {file, line, column, name}}) => ({file, line, column, name}))"""
        )


def page_url(path):
    return Path(path).resolve().as_uri()


class OnAFreshPage(unittest.TestCase):
    """Each test on the single-file page in a browser of its own."""

    def setUp(self):
        self.browser = Browser()
        self.browser.open(page_url(options.single))

    def tearDown(self):
        self.browser.close()


class PageTest(OnAFreshPage):
    def wait_for_output(self, expected_lf):
        self.browser.wait(
            lambda: self.browser.text('[data-testid="output"]') == expected_lf,
            f"the output never became {expected_lf!r}; it is "
            f"{self.browser.text('[data-testid=output]')!r}",
        )

    def cli_lf(self, code, *args, library=None):
        """The tool's translation of typed `code` (its LF become CR LF), with LF ends."""
        return self.cli_run(code, args, library)[0]

    def cli_diagnostics(self, code, *args, library=None):
        """The places and names of what the tool reports, as the page's list has them."""
        entries = []
        for line in self.cli_run(code, args, library)[1].splitlines():
            place, _, rest = line.partition(": ")
            if rest.startswith("note: "):
                continue
            file, line_number, column = place.rsplit(":", 2)
            name = rest.rsplit("[-W", 1)[1].rstrip("]").removeprefix("error=")
            entries.append({"file": file, "line": line_number, "column": column, "name": name})
        return entries

    def cli_run(self, code, args, library):
        with tempfile.TemporaryDirectory() as folder:
            source = Path(folder) / "code.txt"
            source.write_bytes(code.encode("cp1252"))
            for name, text in (library or {}).items():
                (Path(folder) / name).write_bytes(text.encode("cp1252"))
            output, report = cli("translate", "--lf", *args, str(source), check=True)
        # The tool names the files by path; the page names the code "<code>"
        # and a library file by its name.
        report = report.decode("cp1252").replace(str(source), "<code>").replace(f"{folder}/", "")
        return output.decode("cp1252"), report

    def test_typing_shows_the_translation_and_each_diagnostic_at_its_place(self):
        browser = self.browser
        code = "x = 1; y == 2\nz = (3"
        browser.type_into('[data-testid="code"]', code)
        self.wait_for_output(self.cli_lf(code))
        expected = self.cli_diagnostics(code)
        self.assertIn({"file": "<code>", "line": "1", "column": "10", "name": "operator-assignment"}, expected)
        self.assertIn({"file": "<code>", "line": "2", "column": "5", "name": "unbalanced-parentheses"}, expected)
        browser.wait(lambda: browser.diagnostics() == expected, f"the diagnostics {expected}")
        # A squiggle under each place: the "=" of "==", the "(".
        marks = browser.texts('[data-testid="code"] .cm-lintRange')
        self.assertIn("=", marks)
        self.assertIn("(", marks)
        hint = browser.text('[data-testid="diagnostic"][data-name="unbalanced-parentheses"] .hint')
        self.assertIn("close it, or remove it", hint)
        # A click moves the cursor there.
        browser.find('[data-testid="diagnostic"][data-name="unbalanced-parentheses"]').click()
        self.assertEqual(browser.text('[data-testid="code"] .cm-activeLine'), "z = (3")
        Path(options.screenshot).parent.mkdir(parents=True, exist_ok=True)
        browser.driver.save_screenshot(options.screenshot)

        # The output copies as the host receives it, or with LF.
        browser.run("navigator.clipboard.writeText = async (text) => { window.copiedText = text; }")
        host_bytes = self.cli_lf(code).replace("\n", "\r\n")
        for button, expected in (("#copy-crlf", host_bytes), ("#copy-lf", self.cli_lf(code))):
            browser.find(button).click()
            self.assertEqual(browser.wait(lambda: browser.run("return window.copiedText"), "a copy"), expected)
            browser.run("window.copiedText = undefined")

        # Ctrl+Enter translates at once, without waiting for the pause.
        content = browser.find('[data-testid="code"] .cm-content')
        content.send_keys(Keys.END, ")")
        content.send_keys(Keys.CONTROL, Keys.ENTER)
        self.assertEqual(browser.text('[data-testid="output"]'), self.cli_lf("x = 1; y == 2\nz = (3)"))

    def test_global_code_boxes_one_per_instance_in_order(self):
        browser = self.browser
        browser.type_into('[data-testid="code"]', "c = 1")
        browser.type_into('[data-testid="global"]:nth-child(1)', "g = 1")
        browser.find("#add-global").click()
        browser.type_into('[data-testid="global"]:nth-child(2)', "h == 2")
        with tempfile.TemporaryDirectory() as folder:
            for name, text in (("g1.txt", "g = 1"), ("g2.txt", "h == 2")):
                (Path(folder) / name).write_text(text)
            args = ["--global", f"{folder}/g1.txt", "--global", f"{folder}/g2.txt"]
            self.wait_for_output(self.cli_lf("c = 1", *args))
        browser.wait(
            lambda: browser.diagnostics()
            == [{"file": "<global 2>", "line": "1", "column": "3", "name": "operator-assignment"}],
            "the warning in the second instance's global code",
        )
        self.assertEqual(browser.texts('[data-testid="global"]:nth-child(2) .cm-lintRange'), ["="])
        # Removing the first instance leaves the second, now the first.
        browser.find('[data-testid="global"]:nth-child(1) button').click()
        self.assertEqual(browser.run("return window.quorvane.state().globals"), ["h == 2"])
        browser.wait(
            lambda: [entry["file"] for entry in browser.diagnostics()] == ["<global 1>"],
            "the warning now in the first instance's global code",
        )
        self.assertTrue(browser.find('[data-testid="global"] button').get_attribute("disabled"))

    def test_mode_first_level_and_warning_switches_change_the_result(self):
        browser = self.browser
        code = "a = 1; if(b, c = 2; d == 3, e)"
        browser.type_into('[data-testid="code"]', code)
        self.wait_for_output(self.cli_lf(code))
        Select(browser.find('[data-testid="mode"]')).select_by_value("plus")
        self.wait_for_output(self.cli_lf(code, "--mode", "plus"))
        browser.find('[data-testid="transfirst"]').click()
        self.wait_for_output(self.cli_lf(code, "--mode", "plus", "--transfirst"))

        browser.find("#warnings summary").click()
        browser.find('[data-testid="warning"][value="operator-assignment"]').click()
        browser.wait(lambda: browser.diagnostics() == [], "-Wno-operator-assignment silences it")
        browser.find('[data-testid="warning"][value="operator-assignment"]').click()
        browser.find('[data-testid="werror"]').click()
        # The list is rebuilt as the page translates again: wait for the
        # entry rather than read it while it is being replaced.
        browser.wait(
            lambda: any("[-Werror=operator-assignment]" in entry for entry in browser.texts('[data-testid="diagnostic"]')),
            "-Werror makes the warning an error",
        )
        self.assertEqual(
            browser.run(
                "return [...document.querySelectorAll('[data-testid=diagnostic]')]"
                ".filter((entry) => entry.textContent.includes('operator-assignment'))[0].className"
            ),
            "error",
        )

    def test_a_library_file_is_included_and_its_diagnostics_lead_into_it(self):
        browser = self.browser
        browser.run("window.quorvane.load({code: ''})")
        browser.find("#add-file").click()
        name = browser.find('[data-testid="library-name"]')
        name.send_keys(Keys.CONTROL, "a")
        name.send_keys("Util.txt", Keys.ENTER)
        browser.type_into("#library-editor", "first = 1;\nsecond == 2;")
        code = "#include UTIL.TXT\ndone = 1"
        browser.type_into('[data-testid="code"]', code)
        library = {"Util.txt": "first = 1;\r\nsecond == 2;"}
        self.wait_for_output(self.cli_lf(code, library=library))
        expected = self.cli_diagnostics(code, library=library)
        self.assertIn({"file": "Util.txt", "line": "2", "column": "8", "name": "operator-assignment"}, expected)
        self.assertEqual(browser.diagnostics(), expected)

        # An uploaded file joins the library under its own name, its bytes
        # decoded as the page decodes them.
        with tempfile.TemporaryDirectory() as folder:
            upload = Path(folder) / "extra.txt"
            upload.write_bytes(b"caf\xe9 = 1;\r\n")
            browser.run("document.getElementById('upload-file').hidden = false")
            browser.find("#upload-file").send_keys(str(upload))
            browser.wait(lambda: len(browser.find_all('[data-testid="library-file"]')) == 2, "the upload")
        browser.type_into('[data-testid="code"]', "#include extra.txt")
        self.wait_for_output(self.cli_lf("#include extra.txt", library={"extra.txt": "caf\xe9 = 1;\r\n"}))

        # Back to the first file through its diagnostic.
        browser.type_into('[data-testid="code"]', code)
        browser.wait(lambda: browser.diagnostics() == expected, "the diagnostic in Util.txt")
        browser.find('[data-testid="diagnostic"][data-file="Util.txt"]').click()
        self.assertEqual(browser.find('[data-testid="library-name"]').get_attribute("value"), "Util.txt")
        self.assertEqual(browser.text("#library-editor .cm-activeLine"), "second == 2;")
        self.assertEqual(browser.texts("#library-editor .cm-lintRange"), ["="])

    def test_a_share_link_opens_the_same_state_in_a_fresh_browser(self):
        browser = self.browser
        browser.run(
            """window.quorvane.load({
                 code: 'x = 1; // caf\u00e9 \u2192 \U0001F600\\ny == 2', globals: ['g = 1', 'h = (2'],
                 mode: 'linear', transFirst: true, library: [{name: 'sub/lib.txt', text: 'z = 3'}],
                 silenced: ['missing-semicolon'], werror: true})"""
        )
        browser.find('[data-testid="share"]').click()
        link = browser.wait(lambda: browser.find('[data-testid="share-link"]').get_attribute("value"), "a link")
        self.assertIn("#z=", link)
        state = browser.run("return window.quorvane.state()")
        output = browser.text('[data-testid="output"]')

        fresh = Browser()
        try:
            fresh.open(link)
            self.assertEqual(fresh.run("return window.quorvane.state()"), state)
            self.assertEqual(fresh.text('[data-testid="output"]'), output)
            self.assertEqual(Select(fresh.find('[data-testid="mode"]')).first_selected_option.text, "linear")
            self.assertTrue(fresh.find('[data-testid="transfirst"]').is_selected())
            self.assertEqual(len(fresh.find_all(".global-box")), 2)
        finally:
            fresh.close()

        # The same browser opened again without the link keeps its last state.
        browser.type_into('[data-testid="code"]', "kept = 1")
        browser.wait(lambda: "kept" in browser.text('[data-testid="output"]'), "the edit")
        browser.open(page_url(options.single))
        self.assertEqual(browser.run("return window.quorvane.state().code"), "kept = 1")

    def test_both_builds_run_from_disk_and_ask_for_nothing_else(self):
        self.browser.requested_urls()
        folder_page = Path(options.site) / "index.html"
        for page, files in ((options.single, []), (folder_page, ["playground.css", "playground.js"])):
            self.browser.open(page_url(page))
            code = "a = 1; b = 2"
            self.browser.type_into('[data-testid="code"]', code)
            self.wait_for_output(self.cli_lf(code))
            self.browser.find('[data-testid="share"]').click()
            link = self.browser.find('[data-testid="share-link"]')
            self.browser.wait(lambda: link.get_attribute("value"), "a link")
            urls = self.browser.requested_urls()
            own_files = [page_url(Path(page).parent / name) for name in [Path(page).name, *files]]
            self.assertEqual(sorted(set(urls)), sorted(own_files))

    def test_bytes_that_are_not_ascii(self):
        browser = self.browser
        # Every byte survives the page's text both ways.
        self.assertTrue(
            browser.run(
                """const bytes = Uint8Array.from({length: 256}, (_, byte) => byte);
                   const back = window.quorvane.encode(window.quorvane.decode(bytes));
                   return back.length === 256 && back.every((byte, at) => byte === at);"""
            )
        )
        # A character outside Windows-1252 is one "?" byte, so the columns
        # after it are the tool's byte columns; the squiggles sit on the
        # byte 0xE9 and on "==".
        code = "\U0001F600 \u2192 \u00e9 = 1; y == 2"
        sent = "? ? \u00e9 = 1; y == 2"
        browser.type_into('[data-testid="code"]', code)
        self.wait_for_output(self.cli_lf(sent))
        expected = self.cli_diagnostics(sent)
        self.assertEqual([(entry["column"], entry["name"]) for entry in expected],
                         [("5", "non-ascii"), ("14", "operator-assignment")])
        browser.wait(lambda: browser.diagnostics() == expected, f"the diagnostics {expected}")
        self.assertEqual(browser.texts('[data-testid="code"] .cm-lintRange'), ["\u00e9", "="])
        self.assertIn('2 characters outside Windows-1252 sent as "?"', browser.text("#result-note"))


class TranslatorTest(unittest.TestCase):
    """window.quorvane.translate against the bytes the host must receive."""

    @classmethod
    def setUpClass(cls):
        cls.browser = Browser()
        cls.browser.open(page_url(options.single))

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()

    def translate_all_modes(self, code, globals_, library):
        return self.browser.run(
            """const [code, globals, library] = arguments;
               const results = {};
               for (const mode of ['exec', 'plus', 'assign', 'linear']) {
                 for (const transFirst of [false, true]) {
                   const name = mode + (transFirst ? '-transfirst' : '') + '.txt';
                   const request = {code, globals, mode, transFirst, library, diagnose: false};
                   results[name] = window.quorvane.translate(request).text;
                 }
               }
               return results;""",
            code,
            globals_,
            library,
        )

    def test_the_conformance_corpus_in_every_mode(self):
        fixtures = CORPUS / "fixtures"
        library = {
            path.relative_to(fixtures).as_posix(): as_page_text(path.read_bytes())
            for path in sorted(fixtures.rglob("*"))
            if path.is_file()
        }
        cases = sorted(path for group in ("core", "full") for path in (CORPUS / group).iterdir())
        self.assertGreater(len(cases), 100)
        mismatches = []
        for case in cases:
            code = as_page_text((case / "code.txt").read_bytes())
            global_file = case / "global.txt"
            globals_ = [as_page_text(global_file.read_bytes()) if global_file.exists() else ""]
            results = self.translate_all_modes(code, globals_, library)
            for name, text in results.items():
                if text != as_page_text((case / name).read_bytes()):
                    mismatches.append(f"{case.relative_to(CORPUS)}/{name}")
        self.assertEqual(mismatches, [])

    def test_the_examples_as_the_tool_translates_and_checks_them(self):
        files = {path.name: as_page_text(path.read_bytes()) for path in sorted(EXAMPLES.glob("*.txt"))}
        for name, text in files.items():
            # The tool reads the code as typed text; included files as they are.
            code = host_text(text)
            library = {other: other_text for other, other_text in files.items() if other != name}
            output, report = cli("translate", str(EXAMPLES / name), check=True)
            result = self.browser.run(
                "return window.quorvane.translate({code: arguments[0], library: arguments[1]})", code, library
            )
            self.assertEqual(result["text"], as_page_text(output), name)
            # The tool names the files by path; the page names the code
            # "<code>" and a library file by its name.
            printed = report.decode("cp1252").replace(str(EXAMPLES / name), "<code>").replace(f"{EXAMPLES}/", "")
            shown = "".join(
                f"{d['file']}:{d['line']}:{d['column']}: {d['severity']}: {d['message']} [{d['option']}]\n"
                + (f"{d['file']}:{d['line']}:{d['column']}: note: {d['hint']}\n" if d["hint"] else "")
                for d in result["diagnostics"]
            )
            self.assertEqual(shown, printed, name)

    def test_hostile_code_ends_as_the_tool_ends_it(self):
        shapes = {
            'a million "("': "(" * 1_000_000,
            'a million "(" closed again': "(" * 1_000_000 + ")" * 1_000_000,
        }
        for label, code in shapes.items():
            output, _ = cli("translate", "--raw", "-", input_bytes=code.encode(), check=True)
            result = self.browser.run(
                """const started = performance.now();
                   const result = window.quorvane.translate({code: arguments[0]});
                   return {text: result.text, completed: result.completed, ms: performance.now() - started};""",
                code,
            )
            self.assertEqual(result["text"], as_page_text(output), label)
            self.assertEqual(self.browser.run("return window.quorvane.translate({code: 'a = 1'}).text"), "a = 1;\r\n")
            print(f"\n  {label}: {result['text'][:30]!r}... in {result['ms']:.0f} ms", file=sys.stderr)


class BenchmarkTest(OnAFreshPage):
    """Prints the sizes and the in-page times; asserts the sizes only."""

    def test_sizes_and_times(self):
        print("\nplayground benchmark", file=sys.stderr)
        # 10 KB of the benchmarks' preset-like code, with the file it includes.
        printer = Path(options.native_build) / "playground/quorvane_print_preset_code"
        code = as_page_text(subprocess.run([str(printer), "10240"], capture_output=True, check=True).stdout)
        shared = as_page_text((EXAMPLES / "shared.txt").read_bytes())
        timings = self.browser.run(
            """const [code, shared] = arguments;
               return (async () => {
               const request = {code, library: {'shared.txt': shared}};
               const times = [];
               for (let run = 0; run < 200; run++) {
                 const started = performance.now();
                 window.quorvane.translate(request);
                 times.push(performance.now() - started);
               }
               const library = [{name: 'shared.txt', text: shared}];
               window.quorvane.load({code: code.replace(/\\r\\n/g, '\\n'), library});
               // The editors measure themselves in the frames after a load.
               for (let frame = 0; frame < 10; frame++) await new Promise(requestAnimationFrame);
               for (let run = 0; run < 20; run++) window.quorvane.refresh();  // warm up
               const page = [];
               for (let run = 0; run < 50; run++) {
                 const started = performance.now();
                 window.quorvane.refresh();
                 document.body.offsetHeight;  // the layout of what it changed
                 page.push(performance.now() - started);
               }
               const median = (list) => list.sort((a, b) => a - b)[list.length >> 1];
               return {translate: median(times), page: median(page)};
               })();""",
            code,
            shared,
        )
        print(
            f"  10 KB of preset-like code ({len(code)} bytes), median: translate {timings['translate']:.3f} ms, "
            f"whole page update with its layout {timings['page']:.3f} ms (budget 2 ms)",
            file=sys.stderr,
        )

        module = Path(options.module)
        module_size = sum(len(gzip.compress(path.read_bytes(), 9)) for path in module.glob("quorvane.*"))
        site = Path(options.site)
        page_size = sum(len(gzip.compress(path.read_bytes(), 9)) for path in site.iterdir())
        single_size = len(gzip.compress(Path(options.single).read_bytes(), 9))
        print(f"  translator module (wasm + JS), gzipped: {module_size / 1024:.1f} KB (budget 100 KB)",
              file=sys.stderr)
        print(f"  whole page, gzipped: {page_size / 1024:.1f} KB "
              f"(single file {single_size / 1024:.1f} KB; budget 350 KB)", file=sys.stderr)
        self.assertLessEqual(module_size, 100 * 1024)
        self.assertLessEqual(max(page_size, single_size), 350 * 1024)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--site", required=True, help="the built page folder")
    parser.add_argument("--single", required=True, help="the built single-file page")
    parser.add_argument("--module", required=True, help="the folder with quorvane.js and quorvane.wasm")
    parser.add_argument("--native-build", required=True, help="a native build with the command-line tool")
    parser.add_argument("--screenshot", required=True, help="where the typing test saves a screenshot")
    parser.add_argument("tests", nargs="*")
    parser.parse_args(namespace=options)
    for needed in ("cli/quorvane", "playground/quorvane_print_preset_code"):
        if not (Path(options.native_build) / needed).exists():
            sys.exit(f"{options.native_build}/{needed} is missing: build the dev preset first")
    unittest.main(argv=[sys.argv[0], "-v", *options.tests])


if __name__ == "__main__":
    main()
