// Frame counter of the frame-rate pages: counts frames and, once a second,
// reports the count to the server that sent the page
// (GET /bench/fps?page=..&frames=..&ms=..), the same way in every browser.
// The figure is also shown in #fps. A page's name is its data-page, with the
// `mode` of its address after a dash when it has one (pixi-webgl,
// canvas-heavy), so one page can stand for several rows.
(function () {
  var query = new URLSearchParams(location.search);
  var page = document.documentElement.getAttribute("data-page");
  if (query.get("mode")) page += "-" + query.get("mode");
  var frames = 0;
  var since = performance.now();
  var shown = document.getElementById("fps");

  function report(extra) {
    fetch("/bench/fps?page=" + encodeURIComponent(page) + extra, { cache: "no-store" }).catch(function () {});
  }

  // The `mode` of the address (or `fallback`) and the page's load for it:
  // `loads[mode]`, unless the address sets `n` (for finding a load).
  window.benchMode = function (fallback) { return query.get("mode") || fallback; };
  window.benchLoad = function (loads, fallback) {
    var n = parseInt(query.get("n"), 10);
    return n > 0 ? n : loads[window.benchMode(fallback)];
  };

  window.benchFailed = function (why) {
    report("&failed=" + encodeURIComponent(why));
    if (shown) shown.textContent = why;
  };
  // A browser whose GL went away keeps calling the frame loop, drawing
  // nothing: such a run is no figure. (The event does not bubble: caught on its way down.)
  window.addEventListener("webglcontextlost", function () { window.benchFailed("WebGL context lost"); }, true);

  // One frame drawn: for pages whose engine runs its own frame loop.
  window.benchCount = function (now) {
    frames++;
    if (now - since >= 1000) {
      var ms = now - since;
      report("&frames=" + frames + "&ms=" + ms.toFixed(1));
      if (shown) shown.textContent = (1000 * frames / ms).toFixed(1) + " fps";
      frames = 0;
      since = now;
    }
  };

  // The page's step runs first in each frame, then the count.
  window.benchLoop = function (step) {
    function frame(now) {
      step(now);
      window.benchCount(now);
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  };
})();
