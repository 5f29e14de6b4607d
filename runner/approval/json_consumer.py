"""Reads the runner's JSON event stream the way a tool would and checks that
its lines agree with each other.

usage: json_consumer.py STREAM [--fail-fast] [--expect KEY=N]... [--stdout NAME FILE]...

Every line must be one JSON object. For a run, the finish line's counts must
equal the case results written before it, and (without --fail-fast) add up
to the started line's test_count; each --expect names a count of the finish
line ("passed=2"). For a listing, the completed line must count the
discovered cases. Each --stdout pair asks that the "stdout" member of case
NAME's result equal the bytes of FILE. A case that ran again (RUNNER_RETRIES)
must number its attempts and list each earlier one as failed, be flaky
exactly when it passed in the end, and the finish line's "flaky" must count
the flaky cases. Exits 1 on the first problem.
"""

import json
import sys

RESULT_EVENTS = {"ok": "passed", "failed": "failed", "ignored": "ignored"}


def fail(message):
    print("json consumer: " + message)
    sys.exit(1)


def read_events(path):
    with open(path, "rb") as stream:
        text = stream.read().decode("utf-8")
    if not text.endswith("\n"):
        fail("the stream does not end in a line feed")
    events = []
    for number, line in enumerate(text[:-1].split("\n"), start=1):
        try:
            event = json.loads(line)
        except ValueError as error:
            fail("line %d is not JSON (%s): %r" % (number, error, line))
        if not isinstance(event, dict):
            fail("line %d is not an object" % number)
        events.append(event)
    return events


def check_listing(events):
    discovered = [e for e in events if e.get("event") == "discovered"]
    end = events[-1]
    if end.get("event") != "completed":
        fail("the listing does not end with a completed line")
    tests = sum(1 for e in discovered if e["type"] == "test")
    if (end["tests"], end["total"]) != (tests, len(discovered)):
        fail("completed line %r does not count %d discovered cases" % (end, len(discovered)))
    print("json consumer: listing of %d cases" % len(discovered))


def check_attempts(results, finish):
    """The attempts of the cases that ran again, and the count of flaky ones."""
    flaky = 0
    for name, event in results.items():
        if "attempts" not in event:
            if "attempt" in event or "flaky" in event:
                fail("%s has attempt members without its attempts" % name)
            continue
        earlier = event["attempts"]
        if event.get("attempt") != len(earlier) + 1 or not earlier:
            fail("%s is attempt %r after %d attempts" % (name, event.get("attempt"), len(earlier)))
        for number, attempt in enumerate(earlier, start=1):
            if attempt.get("attempt") != number or attempt.get("event") != "failed":
                fail("attempt %d of %s reads %r" % (number, name, attempt))
        if event.get("flaky") != (event["event"] == "ok"):
            fail("%s says flaky=%r with event %r" % (name, event.get("flaky"), event["event"]))
        flaky += 1 if event["flaky"] else 0
    if "flaky" in finish and finish["flaky"] != flaky:
        fail("finish line says flaky=%r, the results say %d" % (finish["flaky"], flaky))


def check_run(events, fail_fast, expected, outputs):
    start, finish = events[0], events[-1]
    if (start.get("type"), start.get("event")) != ("suite", "started"):
        fail("the first line is not the run start: %r" % start)
    if finish.get("type") != "suite" or finish.get("event") not in ("ok", "failed"):
        fail("the last line is not the run finish: %r" % finish)
    counts = {"passed": 0, "failed": 0, "ignored": 0, "measured": 0}
    results = {}
    for event in events[1:-1]:
        if event["type"] == "bench":
            counts["measured"] += 1
        elif event["event"] in RESULT_EVENTS:
            counts[RESULT_EVENTS[event["event"]]] += 1
            results[event["name"]] = event
    for key, value in counts.items():
        if finish[key] != value:
            fail("finish line says %s=%r, the results say %d" % (key, finish[key], value))
    check_attempts(results, finish)
    if finish["event"] == "ok" and finish["failed"] != 0:
        fail("finish event %r with failed=%r" % (finish["event"], finish["failed"]))
    if finish["event"] == "failed" and finish["failed"] == 0 and not finish.get("flaky"):
        fail("finish event %r with nothing failed or flaky" % finish["event"])
    if not fail_fast and sum(counts.values()) != start["test_count"]:
        fail("results add up to %d, test_count is %d" % (sum(counts.values()), start["test_count"]))
    if not isinstance(finish.get("exec_time"), (int, float)) or finish["exec_time"] < 0:
        fail("finish line has no usable exec_time: %r" % finish)
    for key, value in expected.items():
        if finish.get(key) != value:
            fail("finish line says %s=%r, the run gave %d" % (key, finish.get(key), value))
    for name, path in outputs:
        with open(path, "rb") as stream:
            wanted = stream.read().decode("utf-8")
        found = results.get(name, {}).get("stdout", "")
        if found != wanted:
            fail("stdout of %s reads back as %r, expected %r" % (name, found, wanted))
    print("json consumer: %d results agree with %r" % (len(results), finish))


def main(arguments):
    if not arguments:
        fail("no stream given")
    events = read_events(arguments[0])
    if not events:
        fail("the stream is empty")
    fail_fast, expected, outputs = False, {}, []
    options = arguments[1:]
    while options:
        if options[0] == "--fail-fast":
            fail_fast, options = True, options[1:]
        elif options[0] == "--expect" and len(options) >= 2:
            key, value = options[1].split("=")
            expected[key] = int(value)
            options = options[2:]
        elif options[0] == "--stdout" and len(options) >= 3:
            outputs.append((options[1], options[2]))
            options = options[3:]
        else:
            fail("unexpected arguments %r" % options)
    if events[0].get("event") == "discovery":
        check_listing(events)
    else:
        check_run(events, fail_fast, expected, outputs)


if __name__ == "__main__":
    main(sys.argv[1:])
