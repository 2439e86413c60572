// One worker of "Find fair seeds": its own copy of the module makes the
// worlds of the seeds it is handed and answers with their fairness scores.
//
// in:  {settings, first, count}   (settings without the seed)
// out: {ready: true} once, then {first, scores: [tenths, ...]} or {first, error}
'use strict';

importScripts('tarnvale-workshop.js');

TarnvaleWorkshop().then((mod) => {
  onmessage = (e) => {
    const { settings, first, count } = e.data;
    const answer = JSON.parse(mod.ccall('workshop_scores', 'string', ['string', 'number', 'number'],
                                        [JSON.stringify(settings), first, count]));
    postMessage(answer.error ? { first, error: answer.error } : { first, scores: answer.scores });
  };
  postMessage({ ready: true });
});
