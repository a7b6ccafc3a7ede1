"""Parses a metrics page with the Prometheus client's own text parser and
prints each sample as `name{label="value",...} value`, labels sorted, and
each family as `# TYPE name type`; exits 1 with the parser's reason when the
page does not parse.

    python3 parse_metrics.py PAGE_FILE
"""
import sys

from prometheus_client.parser import text_string_to_metric_families

try:
    with open(sys.argv[1], encoding="utf-8") as page:
        for family in text_string_to_metric_families(page.read()):
            print(f"# TYPE {family.name} {family.type}")
            for sample in family.samples:
                labels = ",".join(f'{k}="{v}"' for k, v in sorted(sample.labels.items()))
                print(f"{sample.name}{{{labels}}} {sample.value:g}")
except ValueError as error:
    print(f"not a metrics page: {error}", file=sys.stderr)
    sys.exit(1)
