// Frame counter of the frame-rate pages: counts requestAnimationFrame
// callbacks and, once a second, reports the count to the server that sent the
// page (GET /bench/fps?page=..&frames=..&ms=..), the same way in every
// browser. The figure is also shown in #fps.
(function () {
  var page = document.documentElement.getAttribute("data-page");
  var frames = 0;
  var since = performance.now();
  var shown = document.getElementById("fps");

  function report(extra) {
    fetch("/bench/fps?page=" + page + extra, { cache: "no-store" }).catch(function () {});
  }

  window.benchFailed = function (why) {
    report("&failed=" + encodeURIComponent(why));
    if (shown) shown.textContent = why;
  };

  // The page's step runs first in each frame, then the count.
  window.benchLoop = function (step) {
    function frame(now) {
      step(now);
      frames++;
      if (now - since >= 1000) {
        var ms = now - since;
        report("&frames=" + frames + "&ms=" + ms.toFixed(1));
        if (shown) shown.textContent = (1000 * frames / ms).toFixed(1) + " fps";
        frames = 0;
        since = now;
      }
      requestAnimationFrame(frame);
    }
    requestAnimationFrame(frame);
  };
})();
