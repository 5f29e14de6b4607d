"""Reads a JUnit document the way a build server would and checks what the
runner promises about it.

usage: junit_consumer.py DOCUMENT [--detail] [--flaky N] [--output NAME FILE]...

The document must be UTF-8 XML on one line ending in one line feed, and its
counts must agree with its test cases. With --detail (RUNNER_JUNIT_DETAIL)
every failure's message must be one line that its text starts with, every
test case must name a file and a line, and every skipped case must be listed.
Attempts that failed before a case's last (Maven Surefire's flakyFailure and
rerunFailure) are read as Jenkins reads them: a flaky case holds no failure,
a rerun one holds its failure, and every attempt has a one-line message that
its stackTrace starts with, and its own system-out and system-err. --flaky N
asks that N cases be flaky.
Each --output pair asks that the system-out text of test case NAME, read
back by the XML parser, equal the bytes of FILE exactly. Prints what it
found; exits 1 on the first problem.
"""

import sys
import xml.etree.ElementTree as ElementTree


def fail(message):
    print("junit consumer: " + message)
    sys.exit(1)


def check_detail(suite, cases, failed, listed_skipped):
    """What the readers that show one line or one body need of each case."""
    for case in cases:
        if case.get("file") is None or not case.get("line", "").isdigit():
            fail("test case %s names no file and line" % case.get("name"))
    for case in failed:
        failure = case.find("failure")
        message = failure.get("message")
        if message is None or "\n" in message or "\r" in message:
            fail("failure of %s has no one-line message: %r" % (case.get("name"), message))
        if not (failure.text or "").startswith(message + "\n"):
            fail("failure text of %s does not start with its message: %r"
                 % (case.get("name"), failure.text))
    if len(listed_skipped) != int(suite.get("skipped")):
        fail("skipped=%s but %d test cases are listed as skipped"
             % (suite.get("skipped"), len(listed_skipped)))


def check_attempts(cases):
    """Surefire's attempt elements, as Jenkins and the GitHub reporters read them."""
    flaky = 0
    for case in cases:
        name = case.get("name")
        flaky_attempts = case.findall("flakyFailure")
        rerun_attempts = case.findall("rerunFailure")
        if flaky_attempts and rerun_attempts:
            fail("test case %s is both flaky and rerun" % name)
        if flaky_attempts and case.find("failure") is not None:
            fail("flaky test case %s holds a failure" % name)
        if rerun_attempts and case.find("failure") is None:
            fail("rerun test case %s holds no failure" % name)
        flaky += 1 if flaky_attempts else 0
        for attempt in flaky_attempts + rerun_attempts:
            message = attempt.get("message")
            if message is None or "\n" in message or "\r" in message:
                fail("an attempt of %s has no one-line message: %r" % (name, message))
            trace = attempt.find("stackTrace")
            if trace is None or not (trace.text or "").startswith(message + "\n"):
                fail("the stack trace of an attempt of %s does not start with its message" % name)
            if attempt.find("system-out") is None or attempt.find("system-err") is None:
                fail("an attempt of %s lacks its system-out or system-err" % name)
    return flaky


def main(arguments):
    if not arguments:
        fail("no document given")
    with open(arguments[0], "rb") as stream:
        document = stream.read()
    if document.count(b"\n") != 1 or not document.endswith(b"\n"):
        fail("expected one line ending in one line feed, found %d line feeds"
             % document.count(b"\n"))
    if b"\r" in document:
        fail("a carriage return stands in the document")
    try:
        root = ElementTree.fromstring(document)
    except ElementTree.ParseError as error:
        fail("not well-formed: %s" % error)
    if root.tag != "testsuites":
        fail("root element is <%s>" % root.tag)
    suites = root.findall("testsuite")
    if len(suites) != 1:
        fail("expected one testsuite, found %d" % len(suites))
    suite = suites[0]
    cases = suite.findall("testcase")
    failed = [case for case in cases if case.find("failure") is not None]
    if int(suite.get("failures")) != len(failed):
        fail("failures=%s but %d test cases carry a failure"
             % (suite.get("failures"), len(failed)))
    listed_skipped = [case for case in cases if case.find("skipped") is not None]
    if int(suite.get("tests")) < len(cases) - len(listed_skipped) + int(suite.get("skipped")):
        fail("tests=%s is less than the cases run plus skipped=%s"
             % (suite.get("tests"), suite.get("skipped")))
    for case in cases:
        float(case.get("time"))  # every time reads as a number
    by_name = {case.get("name"): case for case in cases}

    flaky = check_attempts(cases)

    options = arguments[1:]
    if options[:1] == ["--detail"]:
        options = options[1:]
        check_detail(suite, cases, failed, listed_skipped)
    if options[:1] == ["--flaky"] and len(options) >= 2:
        if flaky != int(options[1]):
            fail("%d flaky test cases, expected %s" % (flaky, options[1]))
        options = options[2:]
    while options:
        if options[0] != "--output" or len(options) < 3:
            fail("unexpected arguments %r" % options)
        name, path = options[1], options[2]
        options = options[3:]
        if name not in by_name:
            fail("no test case named %r" % name)
        with open(path, "rb") as stream:
            expected = stream.read().decode("utf-8")
        found = by_name[name].find("system-out")
        text = "" if found is None else "".join(found.itertext())
        if text != expected:
            fail("system-out of %s reads back as %r, expected %r" % (name, text, expected))

    print("junit consumer: %d test cases, %d failed, %d flaky, skipped=%s, tests=%s"
          % (len(cases), len(failed), flaky, suite.get("skipped"), suite.get("tests")))


if __name__ == "__main__":
    main(sys.argv[1:])
