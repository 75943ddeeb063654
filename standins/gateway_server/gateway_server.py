#!/usr/bin/env python3
"""Loopback test server behind the stand-in general service library.

Routes each posted request text by its <eventid> tag, answers from a script and records what it got.
  --script FILE   JSON {eventid: [answer, ...]}, read again on every request; the answers of a scene are
                  given in turn and the last one repeats; a changed script starts them over. An answer: {"body": text, "result": n}; "result"
                  goes back in the header X-Gateway-Result. A scene without answers gets status 404.
  --record FILE   one JSON line per request: {"eventid": ..., "request": ...}
  --port-file F   the port chosen is written here once the server listens
  --lifetime S    the server stops by itself after S seconds (default 300)
Besides, by path (answers from the same script, under the keys named):
  GET  ...?wsdl            a WSDL whose soap:address points back to this server's bus endpoint
  POST /services/...       SOAP ServiceApply; script "ServiceApply": [{"code", "message"} | {"fault": payload}
                           | {"delay": seconds, ...}]; recorded with its SOAPAction
  POST /form/...           form post; script "form": [{"body": text}]; recorded with the decoded "xml" field
  GET  /BMService/...?wsdl a WSDL whose BMService/BMServiceSoap address points back to this server
  POST /BMService/...      the decoction service's SOAP operations; script "BMService": [{"result": text}
                           | {"fault": text} | {"delay": seconds, ...}]; recorded under eventid "BMService"
                           with "operation", "parts" ([name, text] in order), "soapaction" and "path"
Listens on 127.0.0.1 only.
"""
import argparse
import os
import json
import re
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs
from xml.sax.saxutils import escape
import xml.etree.ElementTree as ET

EVENT = re.compile(r"<eventid>(.*?)</eventid>", re.S)
BUS_NS = "http://esb.hospital/"
SOAP_NS = "http://schemas.xmlsoap.org/soap/envelope/"
BM_NS = "http://tempuri.org/"


def bm_wsdl(port):
    return ('<?xml version="1.0" encoding="utf-8"?>'
            '<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" targetNamespace="%s">'
            '<wsdl:service name="BMService"><wsdl:port name="BMServiceSoap12">'
            '<soap:address location="http://127.0.0.1:1/wrong"/></wsdl:port>'
            '<wsdl:port name="BMServiceSoap">'
            '<soap:address location="http://127.0.0.1:%d/BMService/BMService.asmx"/>'
            '</wsdl:port></wsdl:service></wsdl:definitions>' % (BM_NS, port))


def bm_call(raw):
    """The operation and its parts of a decoction-service request."""
    try:
        root = ET.fromstring(raw)
        body = root.find("{%s}Body" % SOAP_NS)
        call = list(body)[0]
    except (ET.ParseError, TypeError, IndexError):
        return "", []
    name = call.tag.split("}")[-1]
    return name, [[part.tag.split("}")[-1], part.text or ""] for part in call]


def bm_answer(operation, answer):
    if "fault" in answer:
        return 500, ('<soap:Envelope xmlns:soap="%s"><soap:Body><soap:Fault><faultcode>soap:Server</faultcode>'
                     '<faultstring>%s</faultstring></soap:Fault></soap:Body></soap:Envelope>'
                     % (SOAP_NS, escape(answer["fault"])))
    return 200, ('<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="%s"><soap:Body>'
                 '<%sResponse xmlns="%s"><%sResult>%s</%sResult></%sResponse></soap:Body></soap:Envelope>'
                 % (SOAP_NS, operation, BM_NS, operation, escape(answer.get("result", "")), operation, operation))


def wsdl(port):
    return ('<?xml version="1.0" encoding="UTF-8"?>'
            '<wsdl:definitions xmlns:wsdl="http://schemas.xmlsoap.org/wsdl/" '
            'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" targetNamespace="%s">'
            '<wsdl:service name="Other"><wsdl:port name="ServiceHttpSoap11Endpoint">'
            '<soap:address location="http://127.0.0.1:1/wrong"/></wsdl:port></wsdl:service>'
            '<wsdl:service name="Service"><wsdl:port name="ServiceHttpSoap12Endpoint">'
            '<soap:address location="http://127.0.0.1:1/wrong"/></wsdl:port>'
            '<wsdl:port name="ServiceHttpSoap11Endpoint">'
            '<soap:address location="http://127.0.0.1:%d/services/Service.ServiceHttpSoap11Endpoint"/>'
            '</wsdl:port></wsdl:service></wsdl:definitions>' % (BUS_NS, port))


def soap_answer(answer):
    if "fault" in answer:
        return 500, ('<soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body><soapenv:Fault>'
                     '<faultcode>soapenv:Server</faultcode><faultstring>%s</faultstring><detail>'
                     '<ns:ServiceApplyFault xmlns:ns="%s"><ns:payload>%s</ns:payload></ns:ServiceApplyFault>'
                     '</detail></soapenv:Fault></soapenv:Body></soapenv:Envelope>'
                     % (SOAP_NS, escape(answer.get("faultstring", "")), BUS_NS, escape(answer["fault"])))
    return 200, ('<soapenv:Envelope xmlns:soapenv="%s"><soapenv:Body><ns:ServiceApplyResponse xmlns:ns="%s">'
                 '<ns:return><ns:Code>%s</ns:Code><ns:Message>%s</ns:Message></ns:return>'
                 '</ns:ServiceApplyResponse></soapenv:Body></soapenv:Envelope>'
                 % (SOAP_NS, BUS_NS, escape(answer.get("code", "")), escape(answer.get("message", ""))))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--lifetime", type=float, default=300)
    args = parser.parse_args()
    served = {}
    state = {}

    lock = threading.Lock()

    def record(entry):
        with lock, open(args.record, "a", encoding="utf-8") as f:
            f.write(json.dumps(entry, ensure_ascii=False) + "\n")

    def next_answer(event):
        try:
            with open(args.script, encoding="utf-8") as f:
                text = f.read()
            script = json.loads(text)
        except (OSError, ValueError):
            text, script = "", {}
        with lock:
            # A new script starts every scene's answers from the first again.
            if text != state.get("script"):
                state["script"] = text
                served.clear()
            answers = script.get(event) or []
            if not answers:
                return None
            index = min(served.get(event, 0), len(answers) - 1)
            served[event] = served.get(event, 0) + 1
            return answers[index]

    class Handler(BaseHTTPRequestHandler):
        def reply(self, status, body, content_type):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            if self.path.startswith("/BMService/") and self.path.lower().endswith("?wsdl"):
                record({"eventid": "wsdl", "path": self.path})
                self.reply(200, bm_wsdl(self.server.server_address[1]), "text/xml; charset=utf-8")
            elif self.path.lower().endswith("?wsdl"):
                record({"eventid": "wsdl", "path": self.path})
                self.reply(200, wsdl(self.server.server_address[1]), "text/xml; charset=utf-8")
            else:
                self.send_response(404)
                self.end_headers()

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            raw = self.rfile.read(length)
            text = raw.decode("utf-8", "replace")
            if self.path.startswith("/services/"):
                record({"eventid": "ServiceApply", "path": self.path, "request": text,
                        "soapaction": self.headers.get("SOAPAction", ""),
                        "content_type": self.headers.get("Content-Type", "")})
                answer = next_answer("ServiceApply")
                if answer is None:
                    self.send_response(404)
                    self.end_headers()
                    return
                time.sleep(float(answer.get("delay", 0)))
                status, body = soap_answer(answer)
                self.reply(status, body, "text/xml; charset=utf-8")
                return
            if self.path.startswith("/BMService/"):
                operation, parts = bm_call(raw)
                record({"eventid": "BMService", "path": self.path, "operation": operation, "parts": parts,
                        "soapaction": self.headers.get("SOAPAction", ""),
                        "content_type": self.headers.get("Content-Type", "")})
                answer = next_answer("BMService")
                if answer is None:
                    self.send_response(404)
                    self.end_headers()
                    return
                time.sleep(float(answer.get("delay", 0)))
                status, body = bm_answer(operation, answer)
                self.reply(status, body, "text/xml; charset=utf-8")
                return
            if self.path.startswith("/form/"):
                fields = parse_qs(raw.decode("ascii", "replace"), keep_blank_values=True, encoding="utf-8")
                record({"eventid": "form", "path": self.path, "request": text,
                        "xml": (fields.get("xml") or [""])[0],
                        "content_type": self.headers.get("Content-Type", "")})
                answer = next_answer("form")
                if answer is None:
                    self.send_response(404)
                    self.end_headers()
                    return
                self.reply(int(answer.get("status", 200)), answer.get("body", ""), "text/plain; charset=utf-8")
                return
            match = EVENT.search(text)
            event = match.group(1) if match else ""
            record({"eventid": event, "request": text})
            answer = next_answer(event)
            if answer is None:
                self.send_response(404)
                self.end_headers()
                return
            body = answer.get("body", "").encode("utf-8")
            self.send_response(200)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("X-Gateway-Result", str(answer.get("result", 0)))
            self.end_headers()
            self.wfile.write(body)

        def log_message(self, *unused):
            pass

    server = ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    server.daemon_threads = True
    timer = threading.Timer(args.lifetime, server.shutdown)
    timer.daemon = True
    timer.start()
    with open(args.port_file + ".tmp", "w") as f:
        f.write(str(server.server_address[1]))
    os.replace(args.port_file + ".tmp", args.port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
