"""Validates what the world tool writes against the JSON Schemas in docs/:
the world file of generate and of assign, the built-in rules, the report of
--report json and the lines of a search's --json file.

Usage: schema_check.py TOOL DOCS_FOLDER SCRATCH_FOLDER
"""
import json
import pathlib
import subprocess
import sys

import jsonschema


def main():
    tool, docs, scratch = sys.argv[1], pathlib.Path(sys.argv[2]), pathlib.Path(sys.argv[3])
    scratch.mkdir(parents=True, exist_ok=True)
    rules_schema = json.loads((docs / "rules.schema.json").read_text())
    world_schema = json.loads((docs / "world.schema.json").read_text())
    store = {rules_schema["$id"]: rules_schema, world_schema["$id"]: world_schema}

    def validator(schema):
        resolver = jsonschema.RefResolver.from_schema(schema, store=store)
        cls = jsonschema.validators.validator_for(schema)
        cls.check_schema(schema)
        return cls(schema, resolver=resolver)

    world = validator(world_schema)
    rules = validator(rules_schema)
    report = validator({"$ref": world_schema["$id"] + "#/$defs/report"})

    def run(*args):
        return subprocess.run([tool, *args], cwd=scratch, check=True, capture_output=True, text=True).stdout

    failures = 0

    def check(v, instance, what):
        nonlocal failures
        for error in v.iter_errors(instance):
            failures += 1
            print(f"{what}: {'/'.join(map(str, error.absolute_path))}: {error.message}", file=sys.stderr)

    run("generate", "--seed", "4", "--width", "40", "--height", "30", "--temperature", "random",
        "--make-ctf-spawns", "--make-koth-region", "--mark-cities", "--quotas", "3,2,0", "--exclude", "2",
        "--json", "w.json", "-q", "--no-preview", "--no-report")
    check(world, json.loads((scratch / "w.json").read_text()), "generate --json")
    run("assign", "w.json", "--seed", "9", "--json", "a.json", "-q", "--no-preview", "--no-report")
    check(world, json.loads((scratch / "a.json").read_text()), "assign --json")
    check(rules, json.loads(run("rules")), "rules")
    check(report, json.loads(run("render", "a.json", "--report", "json")), "render --report json")
    run("search", "--seeds", "1..6", "--width", "30", "--height", "20", "--top", "0", "--json", "s.json", "-q")
    for n, line in enumerate((scratch / "s.json").read_text().splitlines()):
        check(report, json.loads(line), f"search --json line {n + 1}")
    # A world made by hand with only the required fields is valid too.
    check(world, {"format": "tarnvale world", "version": 1, "map": {"width": 4, "height": 1}, "grid": ["SCCS"]},
          "smallest world")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
