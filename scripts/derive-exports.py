#!/usr/bin/env python3
"""derive-exports.py - the names a caller links from KorUtil.dll, derived from the public headers.

Usage: derive-exports.py OUTPUT COMPILER [FLAGS...]
  COMPILER and FLAGS compile C++ in Microsoft's ABI for the DLL's target, as a caller would
  (KORUTIL_API is then dllimport). The public headers are read through the compiler's syntax
  tree; a translation unit is written that calls every public and protected member of every
  exported class (its constructors from a class derived from it), takes the address of every
  static data member and calls every plain export; the compiler's undefined imports of that unit, one
  name a line and sorted, are the derived list. Nothing here spells a name itself: every
  name comes out of the compiler.
"""
import json
import os
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
INCLUDE = os.path.normpath(os.path.join(HERE, "..", "include"))


def run(command, **kwargs):
    result = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, **kwargs)
    if result.returncode != 0:
        sys.stderr.write(result.stderr)
        sys.exit("derive-exports.py: failed: " + " ".join(command[:3]) + " ...")
    return result.stdout


def clean_type(qual_type):
    """A function type as the syntax tree prints it, without its calling-convention note."""
    return re.sub(r"\s*__attribute__\(\(\w+\)\)", "", qual_type).strip()


def parameters(qual_type):
    """The parameter types of a function type text 'R (A, B, ...)'."""
    inside = clean_type(qual_type)
    start = inside.index("(")
    depth = 0
    for i in range(start, len(inside)):
        depth += inside[i] == "("
        depth -= inside[i] == ")"
        if depth == 0:
            inside = inside[start + 1:i]
            break
    result, depth, current = [], 0, ""
    for ch in inside:
        if ch == "," and depth == 0:
            result.append(current.strip())
            current = ""
            continue
        depth += ch in "(<"
        depth -= ch in ")>"
        current += ch
    if current.strip() and current.strip() != "void":
        result.append(current.strip())
    return [t for t in result if t != "..."]  # a variadic function is called with none


def is_imported(node):
    return any(a.get("kind") == "DLLImportAttr" for a in node.get("inner", []))


def uses_of_class(node, scope, out):
    """Appends to `out` the C++ statements that reference every member of one class."""
    name = scope + node["name"]
    access = "public" if node.get("tagUsed") in ("struct", "union") else "private"
    body = []
    constructors = []
    for member in node.get("inner", []):
        kind = member.get("kind")
        if kind == "AccessSpecDecl":
            access = member["access"]
            continue
        if access == "private" or member.get("isImplicit"):
            continue
        # Public members are named through the class, protected ones through the derived
        # class (USER), as a caller's own class reaches them.
        owner = name if access == "public" else "USER"
        if kind == "CXXRecordDecl" and is_imported(member) and member.get("completeDefinition"):
            uses_of_class(member, name + "::", out)
        elif kind in ("CXXMethodDecl", "CXXConversionDecl") and not member.get("pure"):
            args = ", ".join("Arg<%s>()" % t for t in parameters(member["type"]["qualType"]))
            if member.get("storageClass") == "static":
                body.append("%s::%s(%s);" % (owner, member["name"], args))
            else:
                # A qualified call: the member itself, not the virtual table's entry.
                body.append("static_cast<%s*>(o)->%s::%s(%s);" % (owner, name, member["name"], args))
        elif kind == "CXXConstructorDecl":
            constructors.append(parameters(member["type"]["qualType"]))
        elif kind == "CXXDestructorDecl":
            body.append("{ static_cast<USER*>(o)->%s::~%s(); }" % (name, node["name"]))
        elif kind == "VarDecl" and member.get("storageClass") == "static":
            body.append("Keep(&%s::%s);" % (owner, member["name"]))
    # A class of the caller's own derived from the exported one reaches its protected members;
    # its constructors, defined out of line (so always compiled), call each of the class's.
    index = len(out)
    text = ["struct User%d : %s {" % (index, name)]
    text += ["  User%d(Tag<%d>);" % (index, i) for i in range(len(constructors))]
    text.append("  static void Use(void* o);")
    text.append("};")
    for i, params in enumerate(constructors):
        args = ", ".join("Arg<%s>()" % p for p in params)
        text.append("User%d::User%d(Tag<%d>) : %s(%s) {}" % (index, index, i, name, args))
    text.append("void User%d::Use(void* o) {" % index)
    text.append("  (void)o;")
    text.extend("  " + line.replace("USER", "User%d" % index) for line in body)
    text.append("}")
    out.append("\n".join(text))
    return out


def main():
    output, command = sys.argv[1], sys.argv[2:]
    with tempfile.TemporaryDirectory() as work:
        header = os.path.join(work, "Headers.cpp")
        with open(header, "w") as f:
            f.write("#include <korutil/KorUtil.h>\n")
        tree = json.loads(run(command + ["-I" + INCLUDE, "-fsyntax-only", "-Xclang", "-ast-dump=json", header]))
        classes, functions = [], []
        nodes = list(tree.get("inner", []))
        while nodes:
            node = nodes.pop(0)
            if node.get("kind") == "LinkageSpecDecl":  # extern "C" { ... }
                nodes[0:0] = node.get("inner", [])
                continue
            if not is_imported(node):
                continue
            if node.get("kind") == "CXXRecordDecl" and node.get("completeDefinition"):
                uses_of_class(node, "", classes)
            elif node.get("kind") == "FunctionDecl":
                args = ", ".join("Arg<%s>()" % t for t in parameters(node["type"]["qualType"]))
                functions.append("  %s(%s);" % (node["name"], args))
        user = os.path.join(work, "Users.cpp")
        with open(user, "w") as f:
            f.write("#include <korutil/KorUtil.h>\n")
            f.write("template <typename T> T Arg();\ntemplate <int N> struct Tag {};\n"
                    "void Keep(const volatile void*);\n")
            f.write("\n".join(classes) + "\n")
            f.write("void UseFunctions() {\n" + "\n".join(functions) + "\n}\n")
        obj = os.path.join(work, "Users.obj")
        run(command + ["-I" + INCLUDE, "-O0", "-c", user, "-o", obj])
        nm = os.environ.get("NM", "llvm-nm-14")
        names = set()
        for line in run([nm, "-u", obj]).splitlines():
            symbol = line.split()[-1]
            if not symbol.startswith("__imp_"):
                continue
            symbol = symbol[len("__imp_"):]
            if not symbol.startswith("?") and any("i686" in c or "i386" in c for c in command):
                symbol = symbol[1:]  # i686 C names carry a leading underscore
            names.add(symbol)
    with open(output, "w") as f:
        f.write("".join(n + "\n" for n in sorted(names)))


if __name__ == "__main__":
    main()
