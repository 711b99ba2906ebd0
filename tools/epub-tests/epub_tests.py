#!/usr/bin/env python3
"""Runs the W3C EPUB 3 reading-system tests (github.com/w3c/epub-tests)
through the reader and writes the results table.

  epub_tests.py shots --suite DIR --bin DIR --out DIR [--only ID...]
      zips each test folder of DIR/tests into OUT/books/ID.epub, draws its
      first pages with epub-render (OUT/shots/ID-pN.png, with the page count
      in ID.txt) and opens it in the reader headless (OUT/shots/ID-reader.png,
      the reader's messages in ID-reader.txt), then once more under the test
      driver to open the contents list (Ctrl+M) and its book-details card,
      where the book's title and creator show (ID-contents.png,
      ID-details.png), and the page its second entry leads to (ID-entry2.png);
      for the tests of PAGED_ON, the spreads after the first (ID-onN.png).
  epub_tests.py table --suite DIR
      writes docs/epub-tests/results.md from our verdicts (lumeno.json, in
      the form of the suite's epub33/reports/*.json), the causes of our
      failures (causes.json) and the published reports of Thorium, Colibrio,
      Apple Books and Kobo.

The verdicts are judged by eye from the shots against each test's own
statement of a pass; the table is what regenerates.
"""
import argparse
import json
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import zipfile
from collections import Counter
from concurrent.futures import ThreadPoolExecutor
from pathlib import Path

HERE = Path(__file__).resolve().parent
REPORT_DIR = HERE.parent.parent / "docs" / "epub-tests"
PAGES_DRAWN = 3
READER_TIMEOUT = 60
# Tests whose verdict lies further on than the contents reach: the spreads
# after the first, each written as ID-onN.png, this many.
PAGED_ON = {"lay-rendition-flow-pre-pag": 6}

# The published reports set beside ours, by file in epub33/reports/.
PUBLISHED = [
    ("Thorium 2.2", "thorium22-osx-win-deb.json"),
    ("Colibrio 3.3", "colibrio-reader-framework-3_3.json"),
    ("Apple Books (iOS)", "apple-ios.json"),
    ("Kobo e-reader", "kobo-ereader.json"),
]

# Report keys that name several test folders (all must pass) or a folder
# spelled differently.
FOLDERS_OF_KEY = {
    "cnt-css-fonts": ["cnt-css-fonts_ot", "cnt-css-fonts_tt", "cnt-css-fonts_woff", "cnt-css-fonts_woff2"],
    "ocf-font_obfuscation-bis": ["ocf-font_obfuscation_bis"],
}


def build_epub(folder: Path, target: Path) -> None:
    """Zips a test folder as the suite's generateEpubs.sh does: the mimetype
    entry first and stored, everything else deflated; but the two container
    tests get the container they test: bzip2 instead of Deflate, and a
    ZIP split into 64 KB segments (made by zip -s)."""
    target.parent.mkdir(parents=True, exist_ok=True)
    target.unlink(missing_ok=True)
    if folder.name == "ocf-zip-mult":
        for old in target.parent.glob(target.stem + ".z*"):
            old.unlink()
        whole = target.with_suffix(".zip").resolve()  # zip splits only a name ending in .zip
        whole.unlink(missing_ok=True)
        rest = sorted(p.name for p in folder.iterdir() if p.name != "mimetype")
        subprocess.run(["zip", "-q", "-X", "-r", "-n", "mimetype", "-s", "64k", str(whole), "mimetype", *rest], cwd=folder,
                       check=True)
        whole.rename(target)
        return
    method = zipfile.ZIP_BZIP2 if folder.name == "ocf-zip-comp" else zipfile.ZIP_DEFLATED
    with zipfile.ZipFile(target, "w") as book:
        book.write(folder / "mimetype", "mimetype", compress_type=zipfile.ZIP_STORED)
        for path in sorted(folder.rglob("*")):
            name = path.relative_to(folder).as_posix()
            if path.is_file() and name != "mimetype" and not name.endswith(".DS_Store"):
                book.write(path, name, compress_type=method)


def draw_pages(bin_dir: Path, book: Path, shots: Path, test: str) -> None:
    record = []
    first = subprocess.run([str(bin_dir / "epub-render"), str(book), "--page", "0", "--out",
                            str(shots / f"{test}-p0.png")], capture_output=True, text=True)
    record.append(first.stdout + first.stderr)
    pages = 0
    if first.returncode == 0 and ": " in first.stdout:
        pages = int(first.stdout.rsplit(": ", 1)[1].split()[0])
    for page in range(1, min(pages, PAGES_DRAWN)):
        run = subprocess.run([str(bin_dir / "epub-render"), str(book), "--page", str(page), "--out",
                              str(shots / f"{test}-p{page}.png")], capture_output=True, text=True)
        if run.returncode != 0:
            record.append(run.stderr)
    (shots / f"{test}.txt").write_text("".join(record))


def reader_environment(home: Path, **more: str) -> dict:
    """The reader headless, with a home of its own and no message waiting for a click."""
    return dict(os.environ, LUMENO_UNATTENDED="1", QT_QPA_PLATFORM="offscreen", HOME=str(home),
                XDG_DATA_HOME=str(home / "data"), XDG_CONFIG_HOME=str(home / "config"), **more)


def open_in_reader(bin_dir: Path, book: Path, shots: Path, test: str, home: Path) -> None:
    env = reader_environment(home)
    try:
        run = subprocess.run([str(bin_dir / "Lumeno"), f"/file:{book}", f"/screenshot:{shots / (test + '-reader.png')}"],
                             capture_output=True, text=True, env=env, timeout=READER_TIMEOUT)
        text = f"exit {run.returncode}\n{run.stderr}"
    except subprocess.TimeoutExpired:
        text = "timed out\n"
    (shots / f"{test}-reader.txt").write_text(text)


class Driver:
    """The reader's end of the test driver (LUMENO_AUTOMATION): one command
    line out, the reply lines back up to the one starting "ok" or "err"."""

    def __init__(self, listener: socket.socket):
        self.connection, _ = listener.accept()
        self.connection.settimeout(READER_TIMEOUT)
        self.pending = b""
        self.read_line()  # "hello Lumeno PID"

    def read_line(self) -> str:
        while b"\n" not in self.pending:
            chunk = self.connection.recv(4096)
            if not chunk:
                raise ConnectionError("the reader went away")
            self.pending += chunk
        line, self.pending = self.pending.split(b"\n", 1)
        return line.decode()

    def send(self, command: str) -> str:
        self.connection.sendall(command.encode() + b"\n")
        while True:
            line = self.read_line()
            if line.startswith(("ok", "err")):
                return line

    def wait_for(self, target: str) -> bool:
        for _ in range(READER_TIMEOUT * 10):
            reply = self.send(f"find {target}").split()
            if reply[0] == "ok" and reply[3] == "1":
                time.sleep(0.5)  # let it paint
                return True
            time.sleep(0.1)
        return False


def contents_in_reader(bin_dir: Path, book: Path, shots: Path, test: str, home: Path) -> None:
    """Opens the contents list and the book-details card it leads to, each
    written to a PNG (the places the book's contents, title and creator
    show), then goes to the list's second entry and writes the window."""
    with tempfile.TemporaryDirectory() as folder:
        address = str(Path(folder) / "driver")
        listener = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        listener.bind(address)
        listener.listen(1)
        listener.settimeout(READER_TIMEOUT)
        reader = subprocess.Popen([str(bin_dir / "Lumeno"), f"/file:{book}"],
                                  env=reader_environment(home, LUMENO_AUTOMATION=address), stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            driver = Driver(listener)
            if driver.wait_for("reader"):
                time.sleep(1)  # the first page is laid out after the window shows
                driver.send("key reader Ctrl+M")
                if driver.wait_for("contents"):
                    driver.send(f"grab contents {shots / (test + '-contents.png')}")
                    driver.send("click contents 160 608")  # the details button
                    if driver.wait_for("bookDetails"):
                        driver.send(f"grab bookDetails {shots / (test + '-details.png')}")
                        driver.send("close bookDetails")
                    # Where the second entry leads: the first row chosen by a
                    # click at its top (rows are at least this tall in any
                    # font), the next by the arrow key, then taken with Enter.
                    driver.send("click contentsList 100 5")
                    driver.send("key contentsList Down")
                    driver.send("key contents Return")
                    time.sleep(1)
                    driver.send("close contents")
                    time.sleep(1)
                    driver.send(f"grab reader {shots / (test + '-entry2.png')}")
            for turn in range(1, PAGED_ON.get(test, 0) + 1):
                driver.send("key reader Right")
                time.sleep(1)
                driver.send(f"grab reader {shots / f'{test}-on{turn}.png'}")
        except OSError:  # the reader went away or stopped answering: the shots it gave are kept
            pass
        finally:
            reader.kill()
            reader.wait()
            listener.close()


# What the steps above write for a test: its page records and pictures, the
# reader's window and text, the contents list, the details card, where the
# second entry leads and the spreads after the first.  Names are matched
# whole, as one test's name may begin another's ("…-spreads" after "…").
SHOT_NAME = re.compile(r"-(p\d+|reader|contents|details|entry2|on\d+)\.png|(-reader)?\.txt")


def own_shots(shots_dir: Path, test: str) -> list:
    return [path for path in shots_dir.iterdir()
            if path.name.startswith(test) and SHOT_NAME.fullmatch(path.name[len(test):])]


def shots(args) -> None:
    tests_dir = Path(args.suite) / "tests"
    out = Path(args.out).resolve()  # the reader takes only an absolute home folder
    shots_dir = out / "shots"
    shots_dir.mkdir(parents=True, exist_ok=True)
    tests = sorted(p.name for p in tests_dir.iterdir() if p.is_dir() and not p.name.startswith("xx-"))
    if args.only:
        tests = [t for t in tests if t in args.only]
    def run(test):
        for old in own_shots(shots_dir, test):
            old.unlink()
        book = out / "books" / f"{test}.epub"
        home = out / "home" / test  # a fresh one: no place kept from an earlier run
        shutil.rmtree(home, ignore_errors=True)
        home.mkdir(parents=True)
        build_epub(tests_dir / test, book)
        draw_pages(Path(args.bin), book, shots_dir, test)
        if not args.no_reader:
            open_in_reader(Path(args.bin), book, shots_dir, test, home)
            contents_in_reader(Path(args.bin), book, shots_dir, test, home)
        print(test, flush=True)

    with ThreadPoolExecutor(args.jobs) as pool:
        list(pool.map(run, tests))


def verdict_text(value) -> str:
    return {True: "pass", False: "fail"}.get(value, "n/a" if value == "n/a" else "—")


def table(args) -> None:
    ours = json.loads((REPORT_DIR / "lumeno.json").read_text())
    causes = json.loads((REPORT_DIR / "causes.json").read_text())
    reports = [(name, json.loads((Path(args.suite) / "epub33" / "reports" / file).read_text())["tests"])
               for name, file in PUBLISHED]
    keys = list(reports[0][1])  # Thorium's 170 tests are the basis the figures are given on.
    for key in ours["tests"]:
        if key not in keys:
            sys.exit(f"lumeno.json holds {key}, which is not in Thorium's report")
    for key in keys:
        if ours["tests"].get(key) is False and key not in causes:
            sys.exit(f"{key} fails without a cause in causes.json")

    def passes(tests):
        return sum(1 for key in keys if tests.get(key) is True)

    lines = [
        "# The W3C EPUB 3 reading-system tests",
        "",
        "Generated by `scripts/epub-tests` from `lumeno.json` (our verdicts, in the",
        "form of the suite's `epub33/reports/`), `causes.json` (why each failing",
        "test fails) and the suite's published reports; the shots the verdicts were",
        "judged from are in `build/epub-tests/shots/` (pages, the reader's window,",
        "its contents list and book-details card, where the second contents entry",
        "leads, and for a few tests the spreads after the first).",
        "",
        f"Tests counted: the {len(keys)} of Thorium's published report.",
        "",
        "| Reading system | Pass | Fail | Not run or n/a |",
        "|---|---|---|---|",
    ]
    for name, tests in [(ours["name"], ours["tests"])] + reports:
        fail = sum(1 for key in keys if tests.get(key) is False)
        lines.append(f"| {name} | {passes(tests)} | {fail} | {len(keys) - passes(tests) - fail} |")
    lines += ["", "## Our failures by cause", "", "| Cause | Tests |", "|---|---|"]
    for cause, count in Counter(causes[k] for k in keys if ours["tests"].get(k) is False).most_common():
        lines.append(f"| {cause} | {count} |")
    lines += ["", "## Every test", "",
              "| Test | Lumeno | " + " | ".join(name for name, _ in reports) + " | Cause of our failure |",
              "|---|---|" + "---|" * len(reports) + "---|"]
    for key in keys:
        mine = ours["tests"].get(key)
        row = [key, verdict_text(mine)] + [verdict_text(tests.get(key)) for _, tests in reports]
        row.append(causes.get(key, "") if mine is False else "")
        lines.append("| " + " | ".join(row) + " |")
    (REPORT_DIR / "results.md").write_text("\n".join(lines) + "\n")
    print(f"{ours['name']}: {passes(ours['tests'])} of {len(keys)} pass; written {REPORT_DIR / 'results.md'}")


def main() -> None:
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="command", required=True)
    run = sub.add_parser("shots")
    run.add_argument("--suite", required=True)
    run.add_argument("--bin", required=True)
    run.add_argument("--out", required=True)
    run.add_argument("--no-reader", action="store_true")
    run.add_argument("--only", nargs="*")
    run.add_argument("--jobs", type=int, default=3)
    run.set_defaults(func=shots)
    tab = sub.add_parser("table")
    tab.add_argument("--suite", required=True)
    tab.set_defaults(func=table)
    args = parser.parse_args()
    args.func(args)


if __name__ == "__main__":
    main()
