#!/usr/bin/env python3
"""Drives the demo through WebKit's WebDriver with plain WebDriver HTTP requests: the
driver starts `tanwick run DEMO --automation`, the test finds a button of the page,
clicks it and reads what the page shows afterwards.

WebKitGTK 6.0 (GTK 4) answers the native input commands (Element Click, Element Send
Keys, Perform Actions) with "unsupported operation", in WebKit's own MiniBrowser too;
there the click is the page's own: Execute Script with the found element, arguments[0].click().

    webdriver_demo_e2e.py TANWICK DEMO_BUNDLE

Exits 77 (skipped) when WebKitWebDriver is not installed (Debian: webkit2gtk-driver)."""
import json
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import urllib.error
import urllib.request

ELEMENT = "element-6066-11e4-a52e-4f735466cecf"


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


class Driver:
    def __init__(self, port):
        self.base = "http://127.0.0.1:%d" % port

    def call(self, method, path, body=None):
        value = self.answer(method, path, body)
        if isinstance(value, dict) and "error" in value:
            raise AssertionError("%s %s: %s" % (method, path, json.dumps(value)))
        return value

    def answer(self, method, path, body=None):
        data = json.dumps(body).encode() if body is not None else None
        request = urllib.request.Request(self.base + path, data=data, method=method,
                                         headers={"Content-Type": "application/json"})
        try:
            with urllib.request.urlopen(request, timeout=60) as answer:
                return json.loads(answer.read())["value"]
        except urllib.error.HTTPError as error:
            return json.loads(error.read())["value"]

    def wait_until_up(self, seconds):
        deadline = time.time() + seconds
        while time.time() < deadline:
            try:
                self.call("GET", "/status")
                return
            except (urllib.error.URLError, ConnectionError):
                time.sleep(0.1)
        raise AssertionError("WebKitWebDriver did not answer")


def main():
    program, demo = sys.argv[1], sys.argv[2]
    binary = shutil.which("WebKitWebDriver")
    if not binary:
        print("SKIPPED: WebKitWebDriver is not installed (package webkit2gtk-driver)")
        return 77
    port = free_port()
    driver_process = subprocess.Popen([binary, "--port=%d" % port])
    data = tempfile.mkdtemp(prefix="tanwick-webdriver-")
    session = None
    driver = Driver(port)
    try:
        driver.wait_until_up(20)
        capabilities = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {
            "binary": program, "args": ["run", demo, "--data-dir", data, "--automation"]}}}}
        session = driver.call("POST", "/session", capabilities)["sessionId"]
        s = "/session/" + session

        assert driver.call("GET", s + "/url") == "app://localhost/index.html"
        deadline = time.time() + 40
        while driver.call("GET", s + "/title") != "ready":
            assert time.time() < deadline, "the demo never said it was ready"
            time.sleep(0.2)

        button = driver.call("POST", s + "/element",
                             {"using": "xpath", "value": "//button[text()='next status bar colour']"})[ELEMENT]
        panel = driver.call("POST", s + "/element", {"using": "xpath", "value": "//section[h2='Device']"})[ELEMENT]
        sent = 'statusBar.setBackgroundColor("#C02040")'
        assert sent not in driver.call("GET", s + "/element/%s/text" % panel)
        clicked = driver.answer("POST", s + "/element/%s/click" % button, {})
        if isinstance(clicked, dict) and clicked.get("error") == "unsupported operation":
            print("WEBDRIVER Element Click is not supported by this WebKitGTK; the page clicks the element")
            driver.call("POST", s + "/execute/sync",
                        {"script": "arguments[0].click()", "args": [{ELEMENT: button}]})
        else:
            assert clicked is None, clicked
        deadline = time.time() + 10
        while sent not in driver.call("GET", s + "/element/%s/text" % panel):
            assert time.time() < deadline, "the click did not reach the page"
            time.sleep(0.1)
        # The page itself, read through the driver, agrees.
        summary = driver.call("POST", s + "/execute/sync",
                              {"script": "return document.getElementById('summary').textContent", "args": []})
        assert "0 failures" in summary, summary
        screenshot = driver.call("GET", s + "/screenshot")
        assert screenshot.startswith("iVBORw0KGgo"), "the screenshot is not a PNG"
        print("WEBDRIVER clicked 'next status bar colour'; the Device panel shows " + sent)
        return 0
    finally:
        if session:
            try:
                driver.call("DELETE", "/session/" + session)
            except AssertionError:
                pass
        driver_process.terminate()
        driver_process.wait(10)
        shutil.rmtree(data, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
