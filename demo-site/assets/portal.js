// Shared page script of the demo portal: the launcher bridge and small helpers.
//
// The launcher calls SaveCppObject(obj) after every completed load of a page
// (possibly several times per load, always with the same object). Its one
// method JSCallCpp(title, address) opens the address in a launcher tab.
// In a plain browser no object arrives and pages navigate as usual.

function SaveCppObject(obj) {
  window.launcher = obj;
  window.launcherHandovers = (window.launcherHandovers || 0) + 1;
  portalShowBridgeStatus();
}

// Absolute address on this site, whatever port the demo server uses.
function portalAddress(path) {
  var origin = location.origin && location.origin !== "null" ? location.origin : "";
  return origin + path;
}

// Opens a page of the site in a launcher tab, or here when no launcher is around.
function portalOpen(title, path) {
  var address = portalAddress(path);
  if (window.launcher) {
    try {
      window.launcher.JSCallCpp(title, address);
    } catch (e) {
      // The launcher refused the call; leave this page where it is.
      if (window.console) console.error("JSCallCpp failed:", e);
    }
    return;
  }
  location.href = address;
}

function portalShowBridgeStatus() {
  var el = document.getElementById("bridge-status");
  if (!el) return;
  var on = !!window.launcher;
  el.textContent = on ? "已连接微端" : "未连接微端";
  el.className = on ? "bridge on" : "bridge";
  el.setAttribute("data-handovers", String(window.launcherHandovers || 0));
}

// Buttons carrying data-open="/path" and data-title="标题" go through the bridge.
document.addEventListener("click", function (e) {
  var target = e.target.closest ? e.target.closest("[data-open]") : null;
  if (!target) return;
  e.preventDefault();
  portalOpen(target.getAttribute("data-title") || document.title,
             target.getAttribute("data-open"));
});

// Buttons with data-toast="id" reveal a local message instead of doing anything real.
document.addEventListener("click", function (e) {
  var target = e.target.closest ? e.target.closest("[data-toast]") : null;
  if (!target) return;
  e.preventDefault();
  var box = document.getElementById(target.getAttribute("data-toast"));
  if (box) box.hidden = false;
});

document.addEventListener("DOMContentLoaded", portalShowBridgeStatus);
