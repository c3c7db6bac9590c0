function Herald.onReply ( nCount )
  log.message ( "Herald: reply with count " .. nCount )
end
