#!/usr/bin/python3
"""Drives a real velmora-server on 127.0.0.1 the way the peers' clients do, over real WebSockets.

usage: peer_test.py SERVER_EXECUTABLE
Every step is bounded in time; the server runs in a private temporary folder and is stopped with
SIGTERM at the end, which must save. Exits non-zero on the first failed check.
"""
import asyncio
import gzip
import json
import os
import re
import signal
import struct
import subprocess
import sys
import tempfile
import time

import websockets

STEP = 20.0  # seconds any one answer may take (generous: CI machines can be loaded)


def check(condition, what):
    if not condition:
        raise AssertionError(what)


def read_vl(path):
    """The cells of a one-layer image file as {(x, y): (glyph, fore, back)}."""
    data = gzip.open(path).read()
    version, layers = struct.unpack_from("<ii", data, 0)
    check(version == -1 and layers == 1, f"{path}: version {version}, {layers} layers")
    width, height = struct.unpack_from("<ii", data, 8)
    cells = {}
    at = 16
    for x in range(width):
        for y in range(height):
            glyph, = struct.unpack_from("<i", data, at)
            cells[(x, y)] = (glyph, tuple(data[at + 4:at + 7]), tuple(data[at + 7:at + 10]))
            at += 10
    return width, height, cells


async def recv(ws):
    return json.loads(await asyncio.wait_for(ws.recv(), STEP))


async def no_message(ws, seconds=0.5):
    try:
        message = await asyncio.wait_for(ws.recv(), seconds)
    except asyncio.TimeoutError:
        return True
    raise AssertionError(f"unexpected message {message}")


def draw(x, y, code, fg=7, bg=0):
    return json.dumps({"type": 9, "data": {"x": x, "y": y, "block": {"code": code, "fg": fg, "bg": bg}}})


async def join(url, nick, password):
    ws = await asyncio.wait_for(websockets.connect(url), STEP)
    data = {"pass": password}
    if nick is not None:
        data.update({"nick": nick, "group": "grp"})
    await ws.send(json.dumps({"type": 0, "data": data}))
    return ws, await recv(ws)


async def scenario(url, folder):
    # A wrong password is refused; the right one gets the document, 80 columns of the imported art.
    ws, answer = await join(url, "mallory", "wrong")
    check(answer == {"type": 1, "data": {}}, f"wrong password answered {answer}")
    # Refused: its drawing is dropped.
    await ws.send(draw(0, 0, 88))
    await ws.close()
    viewer, answer = await join(url, None, "")
    check(answer["type"] == 1, "a viewer without the password was let in")
    await viewer.close()

    # A connection that draws before joining changes nothing.
    early = await asyncio.wait_for(websockets.connect(url), STEP)
    await early.send(draw(1, 0, 88))
    await early.close()

    alice, answer = await join(url, "alice", "pw")
    check(answer["type"] == 0 and answer["data"]["id"] >= 0, f"join answered {answer}")
    doc = answer["data"]["doc"]
    check(doc["columns"] == 80 and doc["rows"] == 2, f"document {doc['columns']}x{doc['rows']}")
    check(doc["compressed_data"]["code"][:2] == [[65, 0], [66, 0]], f"cells {doc['compressed_data']['code'][:3]}")
    check(all(len(c) == 3 and max(c.values()) <= 63 for c in doc["palette"]), "palette not in six bits")
    record = (doc["title"], doc["author"], doc["group"], doc.get("date"), doc["ice_colors"], doc["font_name"])
    check(record == ("Logo", "Ann", "Blk", "20240101", True, "IBM VGA"), f"record {record}")

    bob, answer = await join(url, "bob", "pw")
    bob_id = answer["data"]["id"]
    check([u["nick"] for u in answer["data"]["users"]] == ["alice"], f"users {answer['data']['users']}")
    joined = await recv(alice)
    check(joined["type"] == 2 and joined["data"]["nick"] == "bob", f"alice saw {joined}")

    # An edit is relayed to the other client (and echoed to its sender) under the sender's own id.
    await bob.send(json.dumps({"type": 9, "data": {"id": 999, "x": 2, "y": 1,
                                                  "block": {"code": 67, "fg": 14, "bg": 1}}}))
    relayed = await recv(alice)
    check(relayed["type"] == 9 and relayed["data"]["id"] == bob_id and relayed["data"]["x"] == 2,
          f"alice got {relayed}")
    check((await recv(bob))["data"]["block"]["code"] == 67, "bob's edit was not echoed")

    # Out of range: dropped, nobody hears of it.
    await bob.send(draw(80, 0, 90))
    await bob.send(draw(0, -1, 90))
    await bob.send(draw(0, 0, 90, fg=16))
    await no_message(alice)

    # Both write one cell at once: after the echoes both copies hold the same value.
    mine = {"alice": 70, "bob": 71}
    await asyncio.gather(alice.send(draw(5, 0, 70)), bob.send(draw(5, 0, 71)))
    for name, ws in (("alice", alice), ("bob", bob)):
        for _ in range(2):
            message = await recv(ws)
            if message["type"] == 9 and message["data"]["x"] == 5:
                mine[name] = message["data"]["block"]["code"]
    check(mine["alice"] == mine["bob"], f"copies differ: {mine}")

    # The autosave (every second) holds the edits, and a dated copy stands beside it.
    deadline = time.time() + STEP
    target = os.path.join(folder, "art.vl")
    while time.time() < deadline:
        if os.path.exists(target):
            _, _, cells = read_vl(target)
            if cells[(2, 1)][0] == 67 and cells[(5, 0)][0] == mine["alice"]:
                break
        await asyncio.sleep(0.2)
    else:
        raise AssertionError("the autosave does not hold the edits")
    _, _, cells = read_vl(target)
    check(cells[(2, 1)] == (67, (255, 255, 85), (0, 0, 170)), f"saved cell {cells[(2, 1)]}")
    check(cells[(0, 0)][0] == 65 and cells[(1, 0)][0] == 66, "the refused and early drawings were kept")
    check(any(re.match(r"art - \d{4}-\d\d-\d\dT\d{6}\.vl$", f) for f in os.listdir(folder)), "no dated copy")

    await alice.close()
    left = await recv(bob)
    check(left["type"] == 3, f"bob saw {left}")
    await bob.send(draw(10, 1, 75))
    await recv(bob)
    await bob.close()


async def wrong_path(port):
    try:
        await asyncio.wait_for(websockets.connect(f"ws://127.0.0.1:{port}/other"), STEP)
    except websockets.exceptions.InvalidStatusCode as e:
        check(e.status_code == 404, f"wrong path answered {e.status_code}")
        return
    raise AssertionError("a wrong path was accepted")


def main():
    server = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        art = b"AB\r\nCD\r\n"
        sauce = (b"SAUCE00" + b"Logo".ljust(35) + b"Ann".ljust(20) + b"Blk".ljust(20) + b"20240101" +
                 struct.pack("<IBBHHHHBB", len(art), 1, 1, 80, 2, 0, 0, 0, 1) + b"IBM VGA".ljust(22, b"\0"))
        source = art + b"\x1a" + sauce
        with open(os.path.join(folder, "art.ans"), "wb") as f:
            f.write(source)
        process = subprocess.Popen([server, "art.ans", "--port", "0", "--password", "pw", "--autosave", "1"],
                                   cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        try:
            line = process.stdout.readline()
            found = re.search(r"127\.0\.0\.1:(\d+)/", line)
            check(found is not None, f"server said {line!r}")
            port = int(found.group(1))
            asyncio.run(asyncio.wait_for(scenario(f"ws://127.0.0.1:{port}/", folder), 90))
            asyncio.run(wrong_path(port))
            process.send_signal(signal.SIGTERM)
            check(process.wait(10) == 0, f"exit status {process.returncode}")
            _, _, cells = read_vl(os.path.join(folder, "art.vl"))
            check(cells[(10, 1)][0] == 75, "the edit before SIGTERM was not saved")
            with open(os.path.join(folder, "art.ans"), "rb") as f:
                check(f.read() == source, "the source was changed")
            log = open(os.path.join(folder, "velmora-server.log")).read()
            for text in ("joined as user", "left", "Refused", "wrong password"):
                check(text in log, f"the log does not say {text!r}")
            check("pw" not in log.replace("password", ""), "the password reached the log")
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()
    print("peer test passed")


if __name__ == "__main__":
    main()
