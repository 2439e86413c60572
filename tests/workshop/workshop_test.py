#!/usr/bin/python3
"""The workshop page in a real browser: headless Chromium through Selenium.

Serves the built page (build/web/workshop) on a local port and checks that it
loads cleanly, that its world files are the world tool's, that moving a
control redraws, that a copied address opens the same world and that the
seed search ranks as the tool's does.

    /usr/bin/python3 tests/workshop/workshop_test.py --page build/web/workshop \
        --tool build/native/tools/tarnvale [--measure]

--measure prints the time the page takes to make and draw a 256 x 256 world
with its cities (median of 15, after a warm-up) instead of running the tests.
"""

import argparse
import base64
import contextlib
import functools
import http.server
import json
import os
import statistics
import subprocess
import sys
import tempfile
import threading
import unittest

from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By

ARGS = None


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def start_browser():
    options = webdriver.ChromeOptions()
    for arg in ("--headless=new", "--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage",
                "--window-size=1600,1000"):
        options.add_argument(arg)
    options.binary_location = "/usr/bin/chromium"
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(120)
    return driver


def tool_arguments(options):
    """`tarnvale generate` arguments for the page's settings."""
    args = []
    for name, value in options.items():
        if value is True:
            args.append("--" + name)
        elif value is False:
            args.append("--no-" + name)
        else:
            args += ["--" + name, ",".join(map(str, value)) if isinstance(value, list) else str(value)]
    return args


def run_tool(*args):
    done = subprocess.run([ARGS.tool, *args], check=True, capture_output=True, text=True)
    return done.stdout


def tool_world_file(options, folder):
    path = folder + "/world.json"
    run_tool("generate", *tool_arguments(options), "--no-preview", "--no-report", "--json", path)
    with open(path, encoding="utf-8") as f:
        return f.read()


def without_program(text):
    """The world file's text without the field that names the program that wrote it."""
    return "\n".join(line for line in text.split("\n") if not line.lstrip().startswith('"program":'))


class Page:
    """The page in one browser, reached through window.tarnvaleWorkshop."""

    def __init__(self, driver, base):
        self.driver = driver
        self.base = base

    def open(self, query=""):
        self.driver.get(self.base + "/index.html" + query)
        self.call("await w.ready;")

    def call(self, body, *args):
        """Runs `body` as an async function with w = window.tarnvaleWorkshop; `return` gives the result."""
        script = ("const done = arguments[arguments.length - 1]; const args = [...arguments].slice(0, -1);"
                  "const w = window.tarnvaleWorkshop;"
                  "(async () => {" + body + "})().then((r) => done({ok: r === undefined ? null : r}),"
                  "(e) => done({error: String(e && e.message || e)}));")
        answer = self.driver.execute_async_script(script, *args)
        if "error" in answer:
            raise RuntimeError(answer["error"])
        return answer["ok"]

    def set(self, options):
        self.call("await w.set(args[0]);", options)

    def world_file(self):
        return self.call("return w.worldFile();")

    def canvas_pixels(self):
        return self.driver.execute_script("return document.getElementById('map').toDataURL();")

    def console_errors(self):
        return [entry for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]


@contextlib.contextmanager
def served_page():
    """The built page, served on a local port and open in a headless browser."""
    server = serve(ARGS.page)
    try:
        driver = start_browser()
        try:
            page = Page(driver, "http://127.0.0.1:%d" % server.server_address[1])
            page.open()
            yield page
        finally:
            driver.quit()
    finally:
        server.shutdown()


class PageTest(unittest.TestCase):
    """A suite that shares one served page and browser."""

    @classmethod
    def setUpClass(cls):
        cls.opened = contextlib.ExitStack()
        cls.page = cls.opened.enter_context(served_page())
        cls.driver = cls.page.driver

    @classmethod
    def tearDownClass(cls):
        cls.opened.close()


class WorkshopTest(PageTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.temp = tempfile.TemporaryDirectory()

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()
        super().tearDownClass()

    def test_loads_without_console_errors(self):
        self.page.open("?seed=3")
        self.assertEqual(self.page.console_errors(), [])
        self.assertIn("seed 3", self.driver.find_element(By.ID, "status").text)

    def test_world_file_is_the_tools(self):
        cases = [
            {"seed": 7, "width": 96, "height": 64, "water-percent": 40},
            {"seed": 14, "width": 256, "height": 256},
            {"seed": 11, "width": 40, "height": 30, "wrap-x": False, "wrap-y": False},
            {"seed": 12, "width": 40, "height": 30, "wrap-x": True, "wrap-y": True},
            {"seed": 13, "width": 30, "height": 44, "wrap-x": False, "wrap-y": True},
            {"seed": 99, "water-percent": "random", "fragmentation": "random", "elevation": "random",
             "temperature": "random", "wetness": "random", "resource-level": "random"},
            {"seed": 5, "width": 64, "height": 48, "make-ctf-spawns": True, "ctf-spawn-count": 6,
             "make-koth-region": True, "koth-square-count": 20, "mark-cities": True, "mark-count": 5},
            {"seed": 21, "quotas": [3, 2, 0, 3], "exclude": [1], "cluster-cities": True,
             "flag-first-cities": False, "make-resources": False,
             "city-count": 30, "city-size": 70, "city-size-spread": 50, "entry-chance": 101, "radius": 3},
        ]
        for options in cases:
            with self.subTest(options=options):
                self.page.set(options)
                made = self.page.world_file()
                self.assertEqual(without_program(made), without_program(tool_world_file(options, self.temp.name)))
                self.assertTrue(json.loads(made)["program"].startswith("tarnvale workshop "))

    def test_picture_is_the_tools(self):
        for options in [{"seed": 6, "width": 50, "height": 34, "make-ctf-spawns": True, "make-koth-region": True,
                         "mark-cities": True},
                        {"seed": 6, "width": 1100, "height": 40}]:  # longer than the tool draws square by square
            with self.subTest(options=options):
                self.check_picture(options)

    def check_picture(self, options):
        path = self.temp.name + "/world.png"
        run_tool("generate", *tool_arguments(options), "--no-preview", "--no-report", "--png", path)
        with open(path, "rb") as f:
            tool_png = base64.b64encode(f.read()).decode()
        self.page.set(options)
        same = self.page.call("""
            const pixels = async (blob) => {
              const bitmap = await createImageBitmap(blob);
              const c = new OffscreenCanvas(bitmap.width, bitmap.height);
              const ctx = c.getContext('2d');
              ctx.drawImage(bitmap, 0, 0);
              return [bitmap.width, bitmap.height, ctx.getImageData(0, 0, bitmap.width, bitmap.height).data];
            };
            const tool = await pixels(await (await fetch('data:image/png;base64,' + args[0])).blob());
            const page = await pixels(await w.picture());
            return [tool[0], tool[1], page[0], page[1], tool[2].every((v, i) => v === page[2][i])];""",
                              tool_png)
        self.assertEqual(same[:2], same[2:4])
        self.assertTrue(same[4], "the page's picture differs from the tool's")

    def test_refused_setting_keeps_the_world(self):
        self.page.set({"seed": 4, "width": 50, "height": 40})
        before = self.page.world_file()
        for options, named in [({"width": 3}, "width"), ({"water-percent": "lots"}, "water-percent"),
                               ({"players": 2, "quotas": [1, 2, 3]}, "quotas"), ({"sea": 5}, "sea"),
                               ({"width": 8, "height": 8, "koth-square-count": 64}, "koth-square-count")]:
            with self.subTest(options=options):
                with self.assertRaises(RuntimeError) as refused:
                    self.page.set(options)
                self.assertIn(named, str(refused.exception))
                self.assertEqual(self.page.world_file(), before)
                self.assertEqual(self.page.call("return w.settings();")["width"], 50)
                self.assertIn(named, self.driver.find_element(By.ID, "status").text)

    def test_moving_a_control_redraws(self):
        self.page.set({"seed": 8, "width": 120, "height": 80})
        before_pixels, before_file = self.page.canvas_pixels(), self.page.world_file()
        slider = self.driver.find_element(By.ID, "slider-fragmentation")
        ActionChains(self.driver).click_and_hold(slider).move_by_offset(60, 0).release().perform()
        self.page.call("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
        settings = self.page.call("return w.settings();")
        self.assertNotEqual(settings["fragmentation"], 25)
        self.assertIn("fragmentation=%s" % settings["fragmentation"], self.driver.current_url)
        self.assertNotEqual(self.page.canvas_pixels(), before_pixels)
        self.assertNotEqual(self.page.world_file(), before_file)
        self.assertEqual(json.loads(self.page.world_file())["seed"], 8)

    def test_copied_address_opens_the_same_world(self):
        self.page.set({"seed": 31, "width": 70, "height": 45, "wrap-y": True, "temperature": "random",
                       "quotas": [2, 5, 1], "exclude": [2], "make-koth-region": True})
        address, made = self.driver.current_url, self.page.world_file()
        drawn = json.loads(made)["makeMap"]["resolved"]["temperature"]
        self.assertEqual(self.driver.find_element(By.ID, "drawn-temperature").text, ": %d" % drawn)
        self.page.set({"seed": 1})
        self.driver.get(address)
        self.page.call("await w.ready;")
        self.assertEqual(self.page.world_file(), made)

    def test_pointing_at_a_city_names_its_owner(self):
        self.page.set({"seed": 17, "width": 60, "height": 40})
        city = next(u for u in json.loads(self.page.world_file())["units"] if u["owner"] >= 0)
        canvas = self.driver.find_element(By.ID, "map")
        at = self.page.call("return w.squareCentre(args[0], args[1]);", city["x"], city["y"])
        ActionChains(self.driver).move_to_element_with_offset(
            canvas, at[0] - canvas.size["width"] / 2, at[1] - canvas.size["height"] / 2).perform()
        info = self.driver.find_element(By.ID, "square-info").text
        self.assertIn("(%d, %d)" % (city["x"], city["y"]), info)
        self.assertIn("player %d" % city["owner"], info)


class SearchTest(PageTest):
    """Find fair seeds in the workers, against the tool's ranking of the same seeds."""

    def test_search_ranks_as_the_tool(self):
        options = {"width": 48, "height": 32, "players": 3, "city-count": 24, "radius": 4}
        first, count = 40, 30
        table = run_tool("search", "--seeds", "%d..%d" % (first, first + count - 1), *tool_arguments(options),
                         "--top", "5", "-q")
        rows = [line.split() for line in table.splitlines()[2:] if line.strip()]
        tool = [(int(row[0]), float(row[1])) for row in rows]
        self.assertEqual(len(tool), 5)
        self.page.set(dict(options, seed=1))
        found = self.page.call("return await w.search({from: args[0], count: args[1], best: 5});", first, count)
        self.assertEqual([(r["seed"], r["fairness"]) for r in found], tool)
        items = self.driver.find_elements(By.CSS_SELECTOR, "#search-results li")
        self.assertEqual(len(items), 5)
        items[0].click()
        self.page.call("await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));")
        self.assertEqual(json.loads(self.page.world_file())["seed"], tool[0][0])
        self.assertEqual(self.page.call("return w.report();")["fairness"], tool[0][1])


def measure():
    with served_page() as page:
        times = page.call("""
            const t = [];
            for (let i = 0; i < 20; i++) {
              await w.set({seed: 1000 + i, width: 256, height: 256});
              const m = w.timing();
              t.push([m.make, m.draw]);
            }
            return t.slice(5);""")
        total = [m + d for m, d in times]
        print("256 x 256 with its cities, headless Chromium, median of %d: make %.1f ms, draw %.1f ms, "
              "total %.1f ms (max %.1f ms)" % (len(times), statistics.median(m for m, _ in times),
                                               statistics.median(d for _, d in times),
                                               statistics.median(total), max(total)))


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--page", required=True, help="the built page's folder")
    parser.add_argument("--tool", required=True, help="the native world tool")
    parser.add_argument("--measure", action="store_true")
    ARGS, rest = parser.parse_known_args()
    if not os.access(ARGS.tool, os.X_OK):
        sys.exit("no world tool at %s: build the native preset first (cmake --preset native && "
                 "cmake --build --preset native --target tarnvale)" % ARGS.tool)
    if not os.path.isfile(os.path.join(ARGS.page, "tarnvale-workshop.wasm")):
        sys.exit("no workshop in %s: build the web preset first (cmake --build --preset web)" % ARGS.page)
    if ARGS.measure:
        measure()
        return
    unittest.main(argv=[sys.argv[0], *rest], verbosity=2)


if __name__ == "__main__":
    main()
