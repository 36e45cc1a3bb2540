#!/usr/bin/python3
"""A scripted host of a shared canvas on 127.0.0.1, for tests of our client.

usage: fake_host.py SCRIPT.json RECEIVED.txt
SCRIPT holds {"answer": <data of the join answer>, "after": [messages]}; every message is sent as it
is when it is a string, else as JSON text. The host answers the first join request with the answer,
sends the messages after it, and appends every message it receives to RECEIVED (one per line, flushed).
It serves one client and exits when that client leaves, or after 30 seconds whatever happens.
"""
import asyncio
import json
import sys

import websockets

LIFETIME = 30.0


async def main(script_path, received_path):
    with open(script_path) as f:
        script = json.load(f)
    done = asyncio.get_running_loop().create_future()

    async def serve(ws, *_):
        with open(received_path, "a") as out:
            try:
                async for message in ws:
                    out.write(message + "\n")
                    out.flush()
                    if json.loads(message).get("type") == 0:
                        await ws.send(json.dumps({"type": 0, "data": script["answer"]}))
                        for m in script.get("after", []):
                            await ws.send(m if isinstance(m, str) else json.dumps(m))
            except websockets.ConnectionClosed:
                pass
        if not done.done():
            done.set_result(True)

    async with websockets.serve(serve, "127.0.0.1", 0) as server:
        port = server.sockets[0].getsockname()[1]
        print(f"Listening on ws://127.0.0.1:{port}/", flush=True)
        try:
            await asyncio.wait_for(done, LIFETIME)
        except asyncio.TimeoutError:
            print("fake host: no client came and left in time", flush=True)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(asyncio.run(main(sys.argv[1], sys.argv[2])))
