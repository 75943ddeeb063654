#!/usr/bin/env python3
"""Loopback test server behind the stand-in general service library.

Routes each posted request text by its <eventid> tag, answers from a script and records what it got.
  --script FILE   JSON {eventid: [answer, ...]}, read again on every request; the answers of a scene are
                  given in turn and the last one repeats; a changed script starts them over. An answer: {"body": text, "result": n}; "result"
                  goes back in the header X-Gateway-Result. A scene without answers gets status 404.
  --record FILE   one JSON line per request: {"eventid": ..., "request": ...}
  --port-file F   the port chosen is written here once the server listens
  --lifetime S    the server stops by itself after S seconds (default 300)
Listens on 127.0.0.1 only.
"""
import argparse
import os
import json
import re
import threading
from http.server import BaseHTTPRequestHandler, HTTPServer

EVENT = re.compile(r"<eventid>(.*?)</eventid>", re.S)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    served = {}
    state = {}

    class Handler(BaseHTTPRequestHandler):
        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            text = self.rfile.read(length).decode("utf-8", "replace")
            match = EVENT.search(text)
            event = match.group(1) if match else ""
            with open(args.record, "a", encoding="utf-8") as record:
                record.write(json.dumps({"eventid": event, "request": text}, ensure_ascii=False) + "\n")
            try:
                with open(args.script, encoding="utf-8") as f:
                    text = f.read()
                script = json.loads(text)
            except (OSError, ValueError):
                text, script = "", {}
            # A new script starts every scene's answers from the first again.
            if text != state.get("script"):
                state["script"] = text
                served.clear()
            answers = script.get(event) or []
            if not answers:
                self.send_response(404)
                self.end_headers()
                return
            index = min(served.get(event, 0), len(answers) - 1)
            served[event] = served.get(event, 0) + 1
            answer = answers[index]
            body = answer.get("body", "").encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("X-Gateway-Result", str(answer.get("result", 0)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    server = HTTPServer(("127.0.0.1", 0), Handler)
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
