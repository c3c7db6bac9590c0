// The slots of the GL driver table in their fixed order, one line per slot: its number, the GL
// function and, for an extension function, the extension that must be listed before it is bound.
// Include with VELMORA_GL_CORE(slot, name), VELMORA_GL_EXTENSION(slot, name, extension) and
// VELMORA_GL_UNUSED(slot) defined; slot 134 (glTexImage3D) is bound with the extensions, in any case.
// clang-format off
#define VELMORA_GL_DRIVER_SLOTS \
    VELMORA_GL_CORE(1, glAlphaFunc) \
    VELMORA_GL_CORE(2, glArrayElement) \
    VELMORA_GL_CORE(3, glBegin) \
    VELMORA_GL_CORE(4, glBindTexture) \
    VELMORA_GL_CORE(5, glBlendFunc) \
    VELMORA_GL_CORE(6, glClear) \
    VELMORA_GL_CORE(7, glClearColor) \
    VELMORA_GL_CORE(8, glClearDepth) \
    VELMORA_GL_CORE(9, glClearStencil) \
    VELMORA_GL_CORE(10, glColor4f) \
    VELMORA_GL_CORE(11, glColor4ub) \
    VELMORA_GL_CORE(12, glColorMask) \
    VELMORA_GL_CORE(13, glColorMaterial) \
    VELMORA_GL_CORE(14, glColorPointer) \
    VELMORA_GL_CORE(15, glCopyTexSubImage2D) \
    VELMORA_GL_CORE(16, glCopyTexImage2D) \
    VELMORA_GL_CORE(17, glCullFace) \
    VELMORA_GL_CORE(18, glDeleteTextures) \
    VELMORA_GL_CORE(19, glDepthFunc) \
    VELMORA_GL_CORE(20, glDepthMask) \
    VELMORA_GL_CORE(21, glDisable) \
    VELMORA_GL_CORE(22, glDisableClientState) \
    VELMORA_GL_CORE(23, glDrawArrays) \
    VELMORA_GL_CORE(24, glDrawBuffer) \
    VELMORA_GL_CORE(25, glDrawElements) \
    VELMORA_GL_CORE(26, glEnable) \
    VELMORA_GL_CORE(27, glEnableClientState) \
    VELMORA_GL_CORE(28, glEnd) \
    VELMORA_GL_CORE(29, glFinish) \
    VELMORA_GL_CORE(30, glFlush) \
    VELMORA_GL_CORE(31, glFogf) \
    VELMORA_GL_CORE(32, glFogfv) \
    VELMORA_GL_CORE(33, glGenTextures) \
    VELMORA_GL_CORE(34, glGetBooleanv) \
    VELMORA_GL_CORE(35, glGetError) \
    VELMORA_GL_CORE(36, glGetFloatv) \
    VELMORA_GL_CORE(37, glGetIntegerv) \
    VELMORA_GL_CORE(38, glGetTexLevelParameteriv) \
    VELMORA_GL_CORE(39, glGetTexLevelParameterfv) \
    VELMORA_GL_CORE(40, glGetString) \
    VELMORA_GL_CORE(41, glHint) \
    VELMORA_GL_CORE(42, glIsEnabled) \
    VELMORA_GL_CORE(43, glLightf) \
    VELMORA_GL_CORE(44, glLightfv) \
    VELMORA_GL_CORE(45, glLightModelfv) \
    VELMORA_GL_CORE(46, glLightModeli) \
    VELMORA_GL_CORE(47, glLineWidth) \
    VELMORA_GL_CORE(48, glLoadIdentity) \
    VELMORA_GL_CORE(49, glLoadMatrixf) \
    VELMORA_GL_CORE(50, glMaterialfv) \
    VELMORA_GL_CORE(51, glMateriali) \
    VELMORA_GL_CORE(52, glMultMatrixf) \
    VELMORA_GL_CORE(53, glMatrixMode) \
    VELMORA_GL_CORE(54, glNormalPointer) \
    VELMORA_GL_CORE(55, glOrtho) \
    VELMORA_GL_CORE(56, glPixelStorei) \
    VELMORA_GL_CORE(57, glPointSize) \
    VELMORA_GL_CORE(58, glPolygonMode) \
    VELMORA_GL_CORE(59, glPolygonOffset) \
    VELMORA_GL_CORE(60, glPopAttrib) \
    VELMORA_GL_CORE(61, glPopMatrix) \
    VELMORA_GL_CORE(62, glPushAttrib) \
    VELMORA_GL_CORE(63, glPushMatrix) \
    VELMORA_GL_CORE(64, glReadBuffer) \
    VELMORA_GL_CORE(65, glReadPixels) \
    VELMORA_GL_CORE(66, glStencilFunc) \
    VELMORA_GL_CORE(67, glStencilMask) \
    VELMORA_GL_CORE(68, glStencilOp) \
    VELMORA_GL_CORE(69, glShadeModel) \
    VELMORA_GL_CORE(70, glTexCoordPointer) \
    VELMORA_GL_CORE(71, glTexEnvf) \
    VELMORA_GL_CORE(72, glTexEnvfv) \
    VELMORA_GL_CORE(73, glTexEnvi) \
    VELMORA_GL_CORE(74, glTexEnviv) \
    VELMORA_GL_CORE(75, glTexGenfv) \
    VELMORA_GL_CORE(76, glTexGeni) \
    VELMORA_GL_CORE(77, glTexImage2D) \
    VELMORA_GL_CORE(78, glTexParameteri) \
    VELMORA_GL_CORE(79, glTexParameterfv) \
    VELMORA_GL_CORE(80, glTexSubImage2D) \
    VELMORA_GL_CORE(81, glVertex3f) \
    VELMORA_GL_CORE(82, glVertexPointer) \
    VELMORA_GL_CORE(83, glViewport) \
    VELMORA_GL_CORE(84, glScissor) \
    VELMORA_GL_EXTENSION(85, glActiveTextureARB, "GL_ARB_multitexture") \
    VELMORA_GL_EXTENSION(86, glClientActiveTextureARB, "GL_ARB_multitexture") \
    VELMORA_GL_EXTENSION(87, glBindBufferARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(88, glBufferDataARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(89, glBufferSubDataARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(90, glDeleteBuffersARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(91, glGenBuffersARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(92, glGetBufferSubDataARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(93, glIsBufferARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(94, glMapBufferARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(95, glUnmapBufferARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(96, glGetBufferParameterivARB, "GL_ARB_vertex_buffer_object") \
    VELMORA_GL_EXTENSION(97, glBindProgramARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(98, glDeleteProgramsARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(99, glDisableVertexAttribArrayARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(100, glEnableVertexAttribArrayARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(101, glGenProgramsARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(102, glGetProgramivARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(103, glProgramLocalParameter4fvARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(104, glProgramStringARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(105, glVertexAttribPointerARB, "GL_ARB_vertex_program") \
    VELMORA_GL_EXTENSION(106, glCompressedTexImage2DARB, "GL_ARB_texture_compression") \
    VELMORA_GL_EXTENSION(107, glBindFramebufferEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(108, glBindRenderbufferEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(109, glDeleteFramebuffersEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(110, glDeleteRenderbuffersEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(111, glCheckFramebufferStatusEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(112, glFramebufferTexture2DEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(113, glFramebufferRenderbufferEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(114, glGenFramebuffersEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(115, glGenRenderbuffersEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(116, glRenderbufferStorageEXT, "GL_EXT_framebuffer_object") \
    VELMORA_GL_EXTENSION(117, glDrawRangeElementsEXT, "GL_EXT_draw_range_elements") \
    VELMORA_GL_UNUSED(118) \
    VELMORA_GL_UNUSED(119) \
    VELMORA_GL_UNUSED(120) \
    VELMORA_GL_UNUSED(121) \
    VELMORA_GL_EXTENSION(122, glGenQueriesARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(123, glDeleteQueriesARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(124, glIsQueryARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(125, glBeginQueryARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(126, glEndQueryARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(127, glGetQueryivARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(128, glGetQueryObjectivARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(129, glGetQueryObjectuivARB, "GL_ARB_occlusion_query") \
    VELMORA_GL_EXTENSION(130, glProgramEnvParameters4fvEXT, "GL_EXT_gpu_program_parameters") \
    VELMORA_GL_EXTENSION(131, glProgramLocalParameters4fvEXT, "GL_EXT_gpu_program_parameters") \
    VELMORA_GL_EXTENSION(132, glBlendFuncSeparateEXT, "GL_EXT_blend_func_separate") \
    VELMORA_GL_EXTENSION(133, glDrawBuffersARB, "GL_ARB_draw_buffers") \
    VELMORA_GL_CORE(134, glTexImage3D)
// clang-format on
