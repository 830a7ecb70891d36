#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""REGISTRY WRITE and @REGREAD on values of every type, end to end: number, binary and
other values are seeded with registry_tool (scripts can create only strings), a script
works on them through gvrun --console, and registry_tool shows the type and bytes the
store holds afterwards.

Usage: registry_values_test.py --gvrun PATH/TO/gvrun --tool PATH/TO/registry_tool
"""

import argparse
import os
import sys
import tempfile

import registry_support as rs
from checks import Checks

KEY = "Software\\Values"

# (name, seeds {value name: (type, hex)}, script lines (%K holds the key), expected
#  stdout lines, expected exit status, expected values afterwards {value name: "TYPE HEX"
#  or "none"})
CASES = [
    ("number values read as signed decimal text",
     {"n1": (4, "2a000000"), "n2": (4, "ffffffff"), "n3": (4, "00000080"), "n4": (4, "ff")},
     ["INFO @REGREAD(CURUSER,%K,n1)|@REGREAD(CURUSER,%K,n2)|@REGREAD(CURUSER,%K,n3)|"
      "@REGREAD(CURUSER,%K,n4)|[@OK()]"],
     ["42|-1|-2147483648|255|[1]"], 0, {}),

    ("writing to a number value stores the data's integer",
     {"n": (4, "07000000")},
     ["REGISTRY WRITE,CURUSER,%K,n,42",
      "INFO @REGREAD(CURUSER,%K,n)|[@OK()]",
      "REGISTRY WRITE,CURUSER,%K,n, -12",
      "INFO @REGREAD(CURUSER,%K,n)",
      "REGISTRY WRITE,CURUSER,%K,n,$FFFFFFFF",
      "INFO @REGREAD(CURUSER,%K,n)",
      "REGISTRY WRITE,CURUSER,%K,n,$1F",
      "INFO @REGREAD(CURUSER,%K,n)"],
     ["42|[1]", "-12", "-1", "31"], 0, {"n": "4 1f000000"}),

    ("empty data written to a number value is 0",
     {"n": (4, "07000000")},
     ["REGISTRY WRITE,CURUSER,%K,n",
      "INFO @REGREAD(CURUSER,%K,n)|[@OK()]"],
     ["0|[1]"], 0, {"n": "4 00000000"}),

    ("non-numeric data for a number value is error 13 and writes nothing",
     {"n": (4, "07000000")},
     ["REGISTRY WRITE,CURUSER,%K,n,abc"],
     [], 13, {"n": "4 07000000"}),

    ("a number beyond the signed 32-bit range is non-numeric",
     {"n": (4, "07000000")},
     ["REGISTRY WRITE,CURUSER,%K,n,4294967295"],
     [], 13, {"n": "4 07000000"}),

    ("binary values read as their decimal bytes joined by commas, whatever FIELDSEP is",
     {"b1": (3, "0102ff"), "b2": (3, ""), "b3": (3, "00")},
     ["OPTION FIELDSEP,;",
      "INFO @REGREAD(CURUSER,%K,b1)|[@REGREAD(CURUSER,%K,b2,none)]|[@OK()]|@REGREAD(CURUSER,%K,b3)"],
     ["1,2,255|[]|[1]|0"], 0, {}),

    ("writing to a binary value stores the low eight bits of each parameter",
     {"b": (3, "00")},
     ["REGISTRY WRITE,CURUSER,%K,b,1,2,255",
      "INFO @REGREAD(CURUSER,%K,b)|[@OK()]",
      "REGISTRY WRITE,CURUSER,%K,b,256,-1,abc,$1FF, 7",
      "INFO @REGREAD(CURUSER,%K,b)"],
     ["1,2,255|[1]", "0,255,1,255,7"], 0, {"b": "3 00ff01ff07"}),

    ("a binary write ends at the first empty parameter; empty data is one zero byte",
     {"b": (3, "aa"), "c": (3, "aa")},
     ["REGISTRY WRITE,CURUSER,%K,b,7,,9,@NOSUCHFUNCTION()",
      "REGISTRY WRITE,CURUSER,%K,c",
      "INFO @REGREAD(CURUSER,%K,b)|@REGREAD(CURUSER,%K,c)|[@OK()]"],
     ["7|0|[1]"], 0, {"b": "3 07", "c": "3 00"}),

    ("OPTION REGBUF bounds a binary write",
     {"b": (3, "aa"), "c": (3, "aa")},
     ["OPTION REGBUF,2",
      "REGISTRY WRITE,CURUSER,%K,b,1,2,3,4",
      "INFO [@OK()]|@REGREAD(CURUSER,%K,b)",
      "OPTION REGBUF,0",
      "REGISTRY WRITE,CURUSER,%K,c,1,2",
      "INFO [@OK()]|[@REGREAD(CURUSER,%K,c,none)]|[@OK()]"],
     ["[1]|1,2", "[1]|[]|[1]"], 0, {"b": "3 0102", "c": "3 "}),

    ("the parameters beyond OPTION REGBUF are read all the same",
     {"b": (3, "aa")},
     ["OPTION REGBUF,2",
      "REGISTRY WRITE,CURUSER,%K,b,1,2,3,@NOSUCHFUNCTION()"],
     [], 7, {"b": "3 aa"}),

    ("OPTION REGBUF bounds binary and number reads",
     {"big": (3, "07" * 300), "n": (4, "2a000000")},
     ["INFO [@REGREAD(CURUSER,%K,big,none)]|[@OK()]",
      "OPTION REGBUF,300",
      "INFO @LEN(@REGREAD(CURUSER,%K,big,none))|[@OK()]",
      "OPTION REGBUF,3",
      "INFO [@REGREAD(CURUSER,%K,n,none)]|[@OK()]",
      "OPTION REGBUF,4",
      "INFO [@REGREAD(CURUSER,%K,n,none)]|[@OK()]"],
     ["[none]|[]", "599|[1]", "[none]|[]", "[42]|[1]"], 0, {}),

    ("values of other types read as the default with a true status flag",
     {"t2": (2, "61626300"), "t7": (7, "610000"), "t0": (0, ""), "t11": (11, "0100000000000000")},
     ["%A = @REGREAD(CURUSER,%K,missing)",
      "INFO [@OK()]|@REGREAD(CURUSER,%K,t2,d2)|[@OK()]|@REGREAD(CURUSER,%K,t7,d7)|"
      "@REGREAD(CURUSER,%K,t0,d0)|@REGREAD(CURUSER,%K,t11,d11)|[@OK()]"],
     ["[]|d2|[1]|d7|d0|d11|[1]"], 0, {}),

    ("writing onto a value of another type is error 13 and writes nothing",
     {"t2": (2, "61626300")},
     ["REGISTRY WRITE,CURUSER,%K,t2,x"],
     [], 13, {"t2": "2 61626300"}),

    ("a new value is a string stored with its terminating zero byte",
     {},
     ["REGISTRY WRITE,CURUSER,%K,s1,abc",
      "REGISTRY WRITE,CURUSER,%K,s2,é",
      "REGISTRY WRITE,CURUSER,%K,s3",
      "REGISTRY WRITE,CURUSER,%K,,\"a, b\"",
      "INFO [@OK()]"],
     ["[1]"], 0, {"s1": "1 61626300", "s2": "1 c3a900", "s3": "1 00", "": "1 612c206200"}),

    ("writing to a string value keeps it a string, and a string is never converted",
     {"s": (1, "6f6c6400")},
     ["REGISTRY WRITE,CURUSER,%K,s,12",
      "INFO @REGREAD(CURUSER,%K,s)"],
     ["12"], 0, {"s": "1 313200"}),

    ("a string value is read up to its first zero byte; bytes that are not UTF-8 are Windows-1252",
     {"z1": (1, "610062630000"), "z2": (1, "78797a"), "z3": (1, "e98000"), "z4": (1, "00")},
     ["INFO [@REGREAD(CURUSER,%K,z1)]|[@REGREAD(CURUSER,%K,z2)]|[@REGREAD(CURUSER,%K,z3)]|"
      "[@REGREAD(CURUSER,%K,z4,none)]|[@OK()]"],
     ["[a]|[xyz]|[é€]|[]|[1]"], 0, {}),

    ("REGISTRY DELETE removes values of every type",
     {"n": (4, "01000000"), "b": (3, "01"), "t2": (2, "00")},
     ["REGISTRY DELETE,CURUSER,%K",
      "INFO [@OK()]|@REGREAD(CURUSER,%K,n,gone)"],
     ["[1]|gone"], 0, {"n": "none", "b": "none", "t2": "none"}),
]


def run_case(gvrun, registry_tool, checks, case):
    name, seeds, lines, expected_out, expected_status, afterwards = case
    with tempfile.TemporaryDirectory(prefix="registry_values.") as folder:
        home = os.path.join(folder, "config")
        for value, (vtype, data) in seeds.items():
            rs.tool(registry_tool, home, "write", "CURUSER", KEY, value, str(vtype), data)
        script = rs.write_script(folder, "values.gvc", ["%K = " + KEY] + lines)
        status, out, err = rs.run(gvrun, script, home)
        checks.equal(status, expected_status, name + ": exit status (stderr %r)" % err)
        checks.equal(out, expected_out, name + ": output")
        for value, expected in afterwards.items():
            checks.equal(rs.tool(registry_tool, home, "read", "CURUSER", KEY, value), expected,
                         name + ": stored value " + repr(value))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--gvrun", required=True)
    parser.add_argument("--tool", required=True)
    args = parser.parse_args()
    checks = Checks()
    for case in CASES:
        run_case(args.gvrun, args.tool, checks, case)
    return checks.finish("%d value cases" % len(CASES))


if __name__ == "__main__":
    sys.exit(main())
