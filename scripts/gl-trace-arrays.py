#!/usr/bin/env python3
"""Reads the text dump of an apitrace trace (`apitrace dump --color=never FILE`) and follows the
vertex-array state of each GL context: the client arrays enabled, the pointer each was given with
the array buffer bound at the time, the array and element buffer bindings, and the buffers alive.

It prints, for each draw, the arrays it reads that are suspect:
  - with --closing (for a back end that disables its arrays after each draw) "left over": enabled,
    but given its pointer before the last close (the last disable of any array) of the context:
    an array no set-up of this draw asked for;
  - "no buffer": reading from a buffer deleted since its pointer call, or a client address below
    64 KiB (an offset into a buffer that is no longer bound);
  - "past the end": the vertices the draw reads (glDrawArrays' range, or a ranged draw's last
    index) reach beyond the size the array's buffer was given;
and (with --closing) whenever a context is made current, released or destroyed, the arrays still
enabled and the buffers still bound there; and every buffer, texture or program bound or deleted in a context that
did not make it (names are per context: such a call reaches another object of the same name, or
makes an empty one).

Usage: scripts/gl-trace-arrays.py DUMP.txt [--all] [--closing]   (--all also lists every draw's
arrays; a draw that keeps its arrays bound for the next one leaves them enabled between draws, so
the arrays and buffers held at a context's release are named only with --closing)
Exit status: 1 when anything suspect was found, else 0.
"""
import re
import sys

CALL = re.compile(r"^(\d+) (\w+)\((.*)\)(?: = (.*))?$")
ARG = re.compile(r"(\w+) = (\{[^}]*\}|[^,]+)")
FIXED = {"GL_VERTEX_ARRAY": "vertex", "GL_NORMAL_ARRAY": "normal", "GL_COLOR_ARRAY": "color"}
POINTERS = {"glVertexPointer": "vertex", "glNormalPointer": "normal", "glColorPointer": "color"}
DRAWS = ("glDrawArrays", "glDrawElements", "glDrawRangeElements", "glDrawRangeElementsEXT")
TYPE_BYTES = {"GL_FLOAT": 4, "GL_UNSIGNED_BYTE": 1, "GL_BYTE": 1, "GL_SHORT": 2, "GL_UNSIGNED_SHORT": 2,
              "GL_INT": 4, "GL_UNSIGNED_INT": 4, "GL_DOUBLE": 8}
FIXED_SIZES = {"glNormalPointer": 3}
# The calls that bind a GL object by name: the kind of object and the argument naming it.
BINDS = {
    "glBindBufferARB": ("buffer", "buffer"), "glBindBuffer": ("buffer", "buffer"),
    "glBindTexture": ("texture", "texture"), "glBindProgramARB": ("program", "program"),
    "glBindFramebufferEXT": ("framebuffer", "framebuffer"),
    "glBindRenderbufferEXT": ("renderbuffer", "renderbuffer"),
}
# The calls that make or delete GL objects: the kind of object, the argument naming them, made.
OBJECTS = {
    "glGenBuffersARB": ("buffer", "buffers", True), "glGenBuffers": ("buffer", "buffers", True),
    "glDeleteBuffersARB": ("buffer", "buffers", False), "glDeleteBuffers": ("buffer", "buffers", False),
    "glGenTextures": ("texture", "textures", True), "glDeleteTextures": ("texture", "textures", False),
    "glGenProgramsARB": ("program", "programs", True), "glDeleteProgramsARB": ("program", "programs", False),
    "glGenFramebuffersEXT": ("framebuffer", "framebuffers", True),
    "glDeleteFramebuffersEXT": ("framebuffer", "framebuffers", False),
    "glGenRenderbuffersEXT": ("renderbuffer", "renderbuffers", True),
    "glDeleteRenderbuffersEXT": ("renderbuffer", "renderbuffers", False),
}


class Context:
    def __init__(self):
        self.enabled = set()
        self.pointers = {}  # array -> (address, buffer, closes before it was given)
        self.array_buffer = 0
        self.element_buffer = 0
        self.client_unit = 0
        self.closes = 0
        self.live = set()
        self.deleted = set()
        self.sizes = {}  # buffer -> bytes given to glBufferData
        self.layouts = {}  # array -> (element bytes, stride)
        self.objects = {}  # kind -> names made in this context and not deleted


def args_of(text):
    return dict(ARG.findall(text))


def number(text):
    text = text.strip()
    if text == "NULL":
        return 0
    try:
        return int(text, 0)
    except ValueError:
        return None


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    show_all = "--all" in sys.argv[2:]
    closing = "--closing" in sys.argv[2:]
    contexts = {}
    current = None
    problems = 0

    def state_line(ctx):
        arrays = ", ".join(sorted(ctx.enabled)) or "none"
        return "arrays enabled: %s; array buffer %d, element buffer %d" % (
            arrays, ctx.array_buffer, ctx.element_buffer)

    def report_leftovers(number_, why):
        nonlocal problems
        ctx = contexts.get(current)
        if closing and ctx and (ctx.enabled or ctx.array_buffer or ctx.element_buffer):
            problems += 1
            print("%s %s with %s" % (number_, why, state_line(ctx)))

    with open(sys.argv[1], errors="replace") as dump:
        for line in dump:
            match = CALL.match(line.rstrip("\n").split(" // ")[0])
            if not match:
                continue
            no, name, text, result = match.groups()
            a = args_of(text)
            if name == "eglMakeCurrent":
                report_leftovers(no, "context %s left" % current)
                current = a.get("ctx")
                if current == "NULL":
                    current = None
                elif current not in contexts:
                    contexts[current] = Context()
                continue
            if name == "eglDestroyContext":
                if a.get("ctx") == current:
                    report_leftovers(no, "context destroyed while current")
                contexts.pop(a.get("ctx"), None)
                continue
            ctx = contexts.get(current)
            if ctx is None:
                continue
            binding = BINDS.get(name)
            if binding:
                kind, argument = binding
                bound = number(a.get(argument, "0")) or 0
                if bound and bound not in ctx.objects.get(kind, set()):
                    problems += 1
                    print("%s %s: %s %d was not made in this context" % (no, name, kind, bound))
            objects = OBJECTS.get(name)
            if objects:
                kind, argument, made = objects
                names = [int(v) for v in re.findall(r"\d+", a.get(argument, ""))]
                if made:
                    ctx.objects.setdefault(kind, set()).update(names)
                else:
                    for name_ in names:
                        if name_ and name_ not in ctx.objects.get(kind, set()):
                            problems += 1
                            print("%s %s: %s %d was not made in this context" % (no, name, kind, name_))
                        ctx.objects.get(kind, set()).discard(name_)
            if name in ("glEnableClientState", "glDisableClientState"):
                array = a.get("array") or a.get("cap")
                kind = FIXED.get(array, "texcoord%d" % ctx.client_unit if array == "GL_TEXTURE_COORD_ARRAY" else array)
                (ctx.enabled.add if name == "glEnableClientState" else ctx.enabled.discard)(kind)
                ctx.closes += name == "glDisableClientState"
            elif name in ("glEnableVertexAttribArrayARB", "glDisableVertexAttribArrayARB",
                          "glEnableVertexAttribArray", "glDisableVertexAttribArray"):
                kind = "attrib%s" % a.get("index")
                (ctx.enabled.add if name.startswith("glEnable") else ctx.enabled.discard)(kind)
                ctx.closes += name.startswith("glDisable")
            elif name in ("glClientActiveTextureARB", "glClientActiveTexture"):
                ctx.client_unit = int(a.get("texture", "GL_TEXTURE0").replace("GL_TEXTURE", "") or 0)
            elif name in POINTERS or name == "glTexCoordPointer" or name.startswith("glVertexAttribPointer"):
                kind = POINTERS.get(name) or ("texcoord%d" % ctx.client_unit if name == "glTexCoordPointer"
                                              else "attrib%s" % a.get("index"))
                components = int(a.get("size", FIXED_SIZES.get(name, 4)))
                element = components * TYPE_BYTES.get(a.get("type"), 4)
                stride = int(a.get("stride", "0")) or element
                ctx.pointers[kind] = (number(a.get("pointer", "NULL")), ctx.array_buffer, ctx.closes)
                ctx.layouts[kind] = (element, stride)
            elif name in ("glBindBufferARB", "glBindBuffer"):
                buffer = int(a.get("buffer", "0"))
                if a.get("target") == "GL_ARRAY_BUFFER":
                    ctx.array_buffer = buffer
                elif a.get("target") == "GL_ELEMENT_ARRAY_BUFFER":
                    ctx.element_buffer = buffer
            elif name in ("glBufferDataARB", "glBufferData"):
                bound = ctx.array_buffer if a.get("target") == "GL_ARRAY_BUFFER" else ctx.element_buffer
                ctx.sizes[bound] = int(a.get("size", "0"))
            elif name in ("glGenBuffersARB", "glGenBuffers"):
                for value in re.findall(r"\d+", a.get("buffers", "")):
                    ctx.live.add(int(value))
                    ctx.deleted.discard(int(value))
            elif name in ("glDeleteBuffersARB", "glDeleteBuffers"):
                for value in re.findall(r"\d+", a.get("buffers", "")):
                    name_ = int(value)
                    ctx.live.discard(name_)
                    ctx.deleted.add(name_)
                    if ctx.array_buffer == name_:
                        ctx.array_buffer = 0
                    if ctx.element_buffer == name_:
                        ctx.element_buffer = 0
            elif name in DRAWS:
                suspects = []
                last = None
                if name == "glDrawArrays":
                    last = int(a["first"]) + int(a["count"]) - 1
                elif "end" in a:
                    last = int(a["end"])
                for kind in sorted(ctx.enabled):
                    address, buffer, given = ctx.pointers.get(kind, (None, 0, -1))
                    if closing and given < ctx.closes:
                        suspects.append("%s left over (pointer %s, buffer %d)" % (kind, address, buffer))
                    elif buffer in ctx.deleted or (buffer == 0 and address is not None and address < 65536):
                        suspects.append("%s has no buffer (pointer %s, buffer %d)" % (kind, address, buffer))
                    elif buffer and last is not None and buffer in ctx.sizes and address is not None:
                        element, stride = ctx.layouts.get(kind, (0, 0))
                        end = address + last * stride + element
                        if end > ctx.sizes[buffer]:
                            suspects.append("%s reads past the end (to byte %d of buffer %d's %d)" % (
                                kind, end, buffer, ctx.sizes[buffer]))
                if suspects:
                    problems += 1
                    print("%s %s: %s" % (no, name, "; ".join(suspects)))
                elif show_all:
                    print("%s %s: %s" % (no, name, state_line(ctx)))
    print("%s: %d suspect states" % (sys.argv[1], problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
