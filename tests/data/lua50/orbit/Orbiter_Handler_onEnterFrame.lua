function Orbiter.onEnterFrame ( )
  -- A third of a turn a second about the comet's own Y axis: its trail's anchors, away from that
  -- axis, sweep round it.
  object.rotate ( this.getObject ( ), 0, 120 * application.getLastFrameTime ( ), 0, object.kLocalSpace )
end
