#!/usr/bin/python3
"""wqmview's link to the IDE: this test is the IDE's end, a local server
under a scratch TMPDIR, speaking the link's framing (u16 big-endian length,
u32 byte count, UTF-16BE text). It checks the answer after connecting and
after each message that names a file, none after a message without one,
two messages sent in one write, a message split over two writes, temporary
files deleted when the next file arrives, a file that does not load (a
message box, then the answer), an export that cannot be written (a
message box, and a later -q still ends with status 0), an output folder
holding "-p",
and -q ending the viewer once its commands are done, also a -q that waits
when the viewer starts."""
import os
import select
import shutil
import socket
import struct
import subprocess
import sys
import time

READY = "huy-kwmvnm-mvtdpvb"
work = os.environ["ORVIK_SCREEN_WORK"]
viewer = os.path.join(os.environ["ORVIK_BIN_DIR"], "wqmview")
here = os.path.dirname(os.path.abspath(__file__))


def fail(text):
    print("FAIL: " + text, file=sys.stderr)
    sys.exit(1)


def frame(text):
    data = text.encode("utf-16-be")
    return struct.pack(">HI", 4 + len(data), len(data)) + data


class Link:
    def __init__(self, conn):
        self.conn = conn
        self.buffer = b""

    def answer(self, timeout=20.0):
        """The next message's text, or None when none comes within timeout."""
        while True:
            if len(self.buffer) >= 2:
                (length,) = struct.unpack(">H", self.buffer[:2])
                if len(self.buffer) >= 2 + length:
                    body = self.buffer[2:2 + length]
                    self.buffer = self.buffer[2 + length:]
                    (n,) = struct.unpack(">I", body[:4])
                    if n != len(body) - 4:
                        fail(f"message of {length} bytes announces a text of {n}")
                    return body[4:].decode("utf-16-be")
            ready, _, _ = select.select([self.conn], [], [], timeout)
            if not ready:
                return None
            data = self.conn.recv(4096)
            if not data:
                return None
            self.buffer += data

    def expect_ready(self, what):
        got = self.answer()
        if got != READY:
            fail(f"{what}: answer {got!r}, expected {READY!r}")


def main():
    for sub in ("tmp", "home", "pics"):
        shutil.rmtree(os.path.join(work, sub), ignore_errors=True)
    tmp, home, pics = (os.path.join(work, sub) for sub in ("tmp", "home", "pics"))
    os.makedirs(tmp)
    os.makedirs(home)
    subprocess.run(["/usr/bin/python3", os.path.join(here, "make_pictures.py"), pics], check=True)
    out = os.path.join(pics, "out")
    run_plots = os.path.join(pics, "run-plots")
    os.makedirs(out)
    os.makedirs(run_plots)
    cross = os.path.join(pics, "cross.wqm")
    temps = [os.path.join(pics, f"temp{i}.wqm") for i in range(3)]
    for t in temps:
        shutil.copy(cross, t)

    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(tmp, "ide-link"))
    server.listen(1)
    server.settimeout(20)
    env = dict(os.environ, TMPDIR=tmp, HOME=home)
    log = open(os.path.join(work, "viewer.log"), "w")
    proc = subprocess.Popen([viewer, temps[0], "-tmp", "-svrname=ide-link", "-cwd=" + out],
                            env=env, stdout=log, stderr=log, cwd=pics)
    try:
        conn, _ = server.accept()
        link = Link(conn)
        link.expect_ready("after connecting")

        # A file and a conversion: the answer follows the command run, and
        # the temporary file shown so far is deleted.
        conn.sendall(frame(f"{temps[1]} -tmp -cwd={out} -c=2 -cf=first"))
        link.expect_ready("after a file")
        if not os.path.exists(os.path.join(out, "first.eps")):
            fail("first.eps was not written")
        if os.path.exists(temps[0]):
            fail("the temporary file of the start was not deleted")

        # Two messages in one write: both are handled.
        conn.sendall(frame(f"{cross} -cwd={out} -c=2 -cf=two_a") +
                     frame(f"{cross} -cwd={out} -c=2 -cf=two_b"))
        link.expect_ready("first of two in one write")
        link.expect_ready("second of two in one write")
        for name in ("two_a.eps", "two_b.eps"):
            if not os.path.exists(os.path.join(out, name)):
                fail(name + " was not written")
        if os.path.exists(temps[1]):
            fail("the temporary file of the link was not deleted")

        # One message split over two writes.
        message = frame(f"{cross} -cwd={out} -c=2 -cf=split")
        conn.sendall(message[:5])
        if link.answer(0.3) is not None:
            fail("an answer to half a message")
        conn.sendall(message[5:])
        link.expect_ready("a split message")
        if not os.path.exists(os.path.join(out, "split.eps")):
            fail("split.eps was not written")

        # A folder whose name holds "-p" is an output folder, not a print.
        conn.sendall(frame(f"{cross} -cwd={run_plots} -c=2 -cf=rp"))
        link.expect_ready("the run-plots folder")
        if not os.path.exists(os.path.join(run_plots, "rp.eps")):
            fail("rp.eps is not in run-plots/")

        # Without a file name: no answer, but -q is kept for the next file.
        conn.sendall(frame("-q"))
        if link.answer(0.5) is not None:
            fail("an answer to a message without a file")
        if proc.poll() is not None:
            fail("the viewer ended on -q without a file")
        conn.sendall(frame(f"{temps[2]} -c=2 -cwd={out} -cf=last"))
        # The viewer may end before its answer is read.
        link.answer(5)
        try:
            status = proc.wait(20)
        except subprocess.TimeoutExpired:
            fail("the viewer did not end after -q and a file")
        if status != 0:
            fail(f"the viewer ended with status {status}")
        if not os.path.exists(os.path.join(out, "last.eps")):
            fail("last.eps was not written")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        server.close()

    # A -q without a file that is already waiting when the viewer starts (the
    # IDE sent it at once) is kept for the next file too: the viewer's own
    # start-up, which has no commands, does not end on it.
    os.remove(os.path.join(tmp, "ide-link"))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(tmp, "ide-link"))
    server.listen(1)
    server.settimeout(20)
    proc = subprocess.Popen([viewer, cross, "-svrname=ide-link", "-cwd=" + out],
                            env=env, stdout=log, stderr=log, cwd=pics)
    try:
        conn, _ = server.accept()
        conn.sendall(frame("-q"))
        link = Link(conn)
        link.expect_ready("after connecting with -q waiting")
        if link.answer(0.5) is not None:
            fail("an answer to a waiting message without a file")
        try:
            proc.wait(1)
            fail("the viewer ended at its start on a waiting -q without a file")
        except subprocess.TimeoutExpired:
            pass
        conn.sendall(frame(f"{cross} -c=2 -cwd={out} -cf=after_start"))
        link.answer(5)
        try:
            status = proc.wait(20)
        except subprocess.TimeoutExpired:
            fail("the viewer did not end after a waiting -q and a file")
        if status != 0:
            fail(f"the viewer ended with status {status}")
        if not os.path.exists(os.path.join(out, "after_start.eps")):
            fail("after_start.eps was not written")
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        server.close()

    # A file that does not load, sent with a conversion by a viewer that the
    # IDE runs (a window, no -q): the window says so in a message box, the
    # answer follows once it is closed, and the viewer stays for the next
    # file (only a -q makes a failed load end it).
    os.remove(os.path.join(tmp, "ide-link"))
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(os.path.join(tmp, "ide-link"))
    server.listen(1)
    server.settimeout(20)
    proc = subprocess.Popen([viewer, cross, "-svrname=ide-link", "-cwd=" + out],
                            env=env, stdout=log, stderr=log, cwd=pics)
    try:
        conn, _ = server.accept()
        link = Link(conn)
        link.expect_ready("after connecting")
        # A file that does not load, with a conversion: the window says so in
        # a message box, the answer follows once it is closed, and the viewer
        # stays for the next file (only -q ends it).
        conn.sendall(frame(f"{pics}/missing.wqm -cwd={out} -c=2 -cf=missing"))
        box = None
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Error$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                box = found[0]
                break
            if proc.poll() is not None:
                fail("the viewer ended on a link file that does not load")
            time.sleep(0.1)
        if box is None:
            fail("no message box for a link file that does not load")
        subprocess.run(["xdotool", "windowfocus", "--sync", box], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        link.expect_ready("a link file that does not load")
        try:
            proc.wait(1)
            fail("the viewer ended after a link file that does not load")
        except subprocess.TimeoutExpired:
            pass
        conn.sendall(frame(f"{cross} -cwd={out} -c=2 -cf=after_missing"))
        link.expect_ready("the file after one that does not load")
        if not os.path.exists(os.path.join(out, "after_missing.eps")):
            fail("after_missing.eps was not written")

        # An export over the link that cannot be written: the window says so
        # in a "Save failed" box, the answer follows once it is closed, and
        # the failure is not held against a later run that ends the viewer.
        bad = os.path.join(pics, "no", "such", "folder", "bad")
        conn.sendall(frame(f"{cross} -cwd={out} -c=1 -cf={bad}"))
        box = None
        for _ in range(100):
            found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Save failed$"],
                                   capture_output=True, text=True).stdout.split()
            if found:
                box = found[0]
                break
            if proc.poll() is not None:
                fail(f"the viewer ended on a link export that fails (status {proc.returncode})")
            time.sleep(0.1)
        if box is None:
            fail("no message box for a link export that cannot be written")
        subprocess.run(["xdotool", "windowfocus", "--sync", box], check=True)
        subprocess.run(["xdotool", "key", "Return"], check=True)
        link.expect_ready("a link export that cannot be written")
        conn.sendall(frame(f"{cross} -cwd={out} -c=2 -cf=after_failed -q"))
        try:
            status = proc.wait(20)
        except subprocess.TimeoutExpired:
            fail("the viewer did not end after -q following a failed export")
        if status != 0:
            fail(f"the viewer ended with status {status} after a later run that worked")
        if not os.path.exists(os.path.join(out, "after_failed.eps")):
            fail("after_failed.eps was not written")

    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()


if __name__ == "__main__":
    main()
