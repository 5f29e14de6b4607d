#!/usr/bin/env python3
"""Fails when the CMake and the Bazel build compile different sources.

Usage: build_drift.py CMAKE_BUILD_DIR BAZEL_OUTPUT_ROOT

Each pair of targets below must list the same .cpp files in both builds
(CMake through its file API, which CMakeLists.txt asks for; Bazel through
`bazel query`), and every .cpp file of the project must be in some CMake
target. The tests that only CMake builds (GoogleTest, fixtures, benchmarks)
are outside the pairs.
"""
import glob
import json
import os
import subprocess
import sys

SOURCE_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PAIRS = {
    "child_process": "//child_process:child_process",
    "runner": "//runner:runner",
    "runner_main": "//runner:runner_main",
    "json_reader": "//json:json_reader",
    "text": "//text:text",
    "lark_core": "//lark:lark_core",
    "lark": "//lark:lark",
    "golden_live_support": "//tests:golden_live_support",
    "golden_live": "//tests:golden_live",
}
# Files that stand in for another when the machine lacks a library: CMake
# builds them only then, Bazel never.
FALLBACKS = {"runner/exec/frame_names_fallback_posix.cpp"}
# Snippets a test compiles to see them fail: no target of either build has them.
MUST_NOT_COMPILE = {"runner/check_unprintable_test_snippet.cpp"}
OFFLINE = [
    "--override_repository=rules_cc=%s/bazel/offline_stubs/rules_cc" % SOURCE_DIR,
    "--override_repository=remote_coverage_tools=%s/bazel/offline_stubs/remote_coverage_tools"
    % SOURCE_DIR,
    "--override_repository=rules_java=/usr/share/bazel/rules/java",
]


def cmake_sources(build_dir):
    replies = os.path.join(build_dir, ".cmake", "api", "v1", "reply")
    if not glob.glob(os.path.join(replies, "index-*.json")):
        # The query is written while CMake configures; it answers from the
        # next generation on.
        subprocess.run(["cmake", build_dir], check=True, capture_output=True)
    index = sorted(glob.glob(os.path.join(replies, "index-*.json")))[-1]
    with open(index) as f:
        codemodel = next(r for r in json.load(f)["objects"] if r["kind"] == "codemodel")
    with open(os.path.join(replies, codemodel["jsonFile"])) as f:
        targets = json.load(f)["configurations"][0]["targets"]
    sources = {}
    for target in targets:
        with open(os.path.join(replies, target["jsonFile"])) as f:
            paths = [s["path"] for s in json.load(f).get("sources", [])]
        sources[target["name"]] = {p for p in paths if p.endswith(".cpp")}
    return sources


def bazel_sources(output_root, label):
    command = ["bazel", "--output_user_root=" + output_root, "--max_idle_secs=60", "query"]
    command += OFFLINE + ["labels(srcs, %s)" % label]
    out = subprocess.run(command, cwd=SOURCE_DIR, check=True, capture_output=True, text=True)
    files = set()
    for line in out.stdout.split():
        package, _, name = line.lstrip("/").partition(":")
        if name.endswith(".cpp"):
            files.add(os.path.join(package, name))
    return files


def project_sources():
    files = set()
    for top in ("child_process", "runner", "json", "text", "test_support", "lark", "tests", "bench"):
        for directory, _, names in os.walk(os.path.join(SOURCE_DIR, top)):
            for name in names:
                # Bazel builds for Linux; CMake compiles the Windows sides
                # and their tests only for Windows.
                if name.endswith(".cpp") and not name.endswith(("_win32.cpp", "_win32_test.cpp")):
                    files.add(os.path.relpath(os.path.join(directory, name), SOURCE_DIR))
    return files


def main():
    build_dir, output_root = sys.argv[1], sys.argv[2]
    cmake = cmake_sources(build_dir)
    problems = []
    for cmake_target, label in PAIRS.items():
        in_cmake = cmake.get(cmake_target, set())
        in_bazel = bazel_sources(output_root, label)
        for path in sorted(in_cmake - in_bazel):
            problems.append("%s is in CMake's %s but not in %s" % (path, cmake_target, label))
        for path in sorted(in_bazel - in_cmake):
            problems.append("%s is in %s but not in CMake's %s" % (path, label, cmake_target))
    in_any_cmake_target = set().union(*cmake.values())
    for path in sorted(project_sources() - in_any_cmake_target - FALLBACKS - MUST_NOT_COMPILE):
        problems.append("%s is in no CMake target" % path)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
